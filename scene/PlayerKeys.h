#pragma once
// The desktop's ways to the game's buttons, beside the taps: Ctrl held or Tab press the skip
// button, a right click presses what Escape presses (the menu button, else the open page's close
// button), and H or a middle click hide the dialogue window, the name box and the buttons until
// the next tap or key. Each acts only where its button would: a hidden or greyed skip button
// skips nothing. Main thread only.

#include <vector>

namespace plat {
class SceneObject;
struct InputSnapshot;
}  // namespace plat

class Common;

class PlayerKeys {
 public:
  explicit PlayerKeys(Common& driver) : driver_(driver) {}

  /// Acts on the frame's input; true when the frame's press was spent showing the window again,
  /// so that it does nothing else.
  bool Update(const plat::InputSnapshot& in);
  /// The dialogue window and the buttons are hidden by the player.
  bool Hidden() const { return !hidden_.empty(); }

 private:
  /// Hides what shows of the window, the name box and the buttons, while the game waits.
  void Hide();
  void Show();

  Common& driver_;
  std::vector<plat::SceneObject*> hidden_;
};
