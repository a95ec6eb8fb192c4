#pragma once
// Autoplay: the player bot of headless runs (`--autoplay[=POLICY]`).
//
// It acts through the input snapshot, as a finger would: a press at the centre of its target in
// one frame, the release in the next, so the UI event system and the scene driver see an
// ordinary tap. Once nothing else is going on it taps the next-line button "NxtBtn", presses
// one of the choice buttons on screen, picked by its policy, or the loading scene's OK (not on
// its failure text, which would only start the failed download again); a list of indices that
// is used up goes on as `first`. In a run begun at the splash or the title it taps the waiting
// title once and presses one title choice, the policy's first pick; after that, and in runs
// begun elsewhere, it leaves the title alone, so a run ends idle at the waiting title. While it
// still means to act it reports busy, so `--until-idle` ends only when the game waits for input
// it will not give. Main thread only.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"
#include "platform/Scene.h"

/// Which choice button the bot presses.
struct AutoplayPolicy {
  enum class Kind { First, Last, Random, List };
  Kind kind = Kind::First;
  std::uint32_t seed = 0;    ///< Random: the generator's seed.
  std::vector<int> indices;  ///< List: the choice indices, used in order.
};

/// "first", "last", "random:SEED" or a comma list of indices ("1,0,2"); nullopt and a reason
/// in `error` for anything else.
std::optional<AutoplayPolicy> ParseAutoplayPolicy(std::string_view text, std::string& error);

class Autoplay : public plat::Behaviour {
 public:
  /// `playTitle`: the run began at the splash or the title, so the bot picks a title choice.
  Autoplay(AutoplayPolicy policy, bool playTitle);

  /// The main loop's input source: adds this frame's press or release to `input`.
  void Feed(plat::InputSnapshot& input);
  /// Busy while a release is due or a target waits for the bot (never while disabled).
  bool idle() const override;

 private:
  /// The shown choice buttons, in their order on the driver's list.
  std::vector<plat::SceneObject*> Choices() const;
  /// The shown next-line button, or nullptr.
  plat::SceneObject* NextLineButton() const;
  /// The touch prompt of a title that waits for a tap the bot means to give, or nullptr.
  plat::SceneObject* WaitingTitle() const;
  /// Whether the bot leaves this scene alone (the title, once it has played it or never will).
  bool Spared() const;
  /// The loading scene's OK button when pressing it leads on, or nullptr.
  plat::SceneObject* LoadingButton() const;
  /// Whether the bot has anything to press in this scene (the policy may still refuse a choice).
  bool HasTarget() const;
  /// The choice the policy picks among `count` buttons, or nullopt when it gives none.
  std::optional<int> PickChoice(int count);
  /// Everything but the bot is idle.
  bool WorldQuiet() const;

  AutoplayPolicy policy_;
  bool titleDone_;  ///< The title is left alone from now on.
  std::mt19937 random_;
  std::size_t nextIndex_ = 0;  ///< List: the next entry to use.
  bool refused_ = false;       ///< The policy gave no choice: the bot stops pressing choices.
  bool releaseDue_ = false;
  plat::Vec2 pressedAt_;
  mutable bool probing_ = false;  ///< Asking the world whether it is idle: count as idle.
};
