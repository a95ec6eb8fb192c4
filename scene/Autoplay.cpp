/*
 * Plays a run by adding taps to the input snapshot. `Feed` spends one frame on the press and its
 * next call on the release; otherwise it waits until there is a target and the rest of the world
 * is quiet, then takes choices first, the next-line button second, and the loading or title prompt
 * last. `idle` rests on the same target finders, so the bot reports busy while `Feed` still has
 * something to press. The finders look the scene up anew on each call, and only the point of the
 * press is kept between frames.
 */
#include "scene/Autoplay.h"

#include <charconv>

#include "content/Loading.h"
#include "platform/Finger.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "scene/Common.h"
#include "scene/TitleScript.h"

namespace {

// The whole text has to be the number: "12x", "+3" and an empty piece fail, as does a value too
// large for T. With the unsigned seed type "-1" fails as well.
template <class T>
bool ReadNumber(std::string_view text, T& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<AutoplayPolicy> ParseAutoplayPolicy(std::string_view text, std::string& error) {
  AutoplayPolicy policy;
  if (text.empty() || text == "first") return policy;
  if (text == "last") {
    policy.kind = AutoplayPolicy::Kind::Last;
    return policy;
  }
  if (text.starts_with("random:")) {
    policy.kind = AutoplayPolicy::Kind::Random;
    if (ReadNumber(text.substr(7), policy.seed)) return policy;
    error = "--autoplay: the seed of \"random:SEED\" must be a number from 0 to 4294967295";
    return std::nullopt;
  }
  policy.kind = AutoplayPolicy::Kind::List;
  for (std::size_t from = 0;;) {
    // Without a further comma the piece runs to the end of the text, and `comma == text.size()`
    // marks it as the last. "1," leaves an empty last piece and is refused.
    const std::size_t comma = std::min(text.find(',', from), text.size());
    int index = 0;
    if (!ReadNumber(text.substr(from, comma - from), index) || index < 0) {
      error =
          "--autoplay: expected first, last, random:SEED or choice indices such as 0,2,1; got \"" +
          std::string(text) + "\"";
      return std::nullopt;
    }
    policy.indices.push_back(index);
    if (comma == text.size()) return policy;
    from = comma + 1;
  }
}

// `random_` takes its seed from the member, which works because `policy_` is declared before it
// and so is initialised first.
Autoplay::Autoplay(AutoplayPolicy policy, bool playTitle)
    : policy_(std::move(policy)), titleDone_(!playTitle), random_(policy_.seed) {}

bool Autoplay::Spared() const { return titleDone_ && world().sceneName() == "Title"; }

std::vector<plat::SceneObject*> Autoplay::Choices() const {
  std::vector<plat::SceneObject*> shown;
  plat::SceneObject* camera = world().find("Main Camera");
  const Common* driver = camera ? camera->behaviour<Common>() : nullptr;
  if (!driver) return shown;
  // The list can name destroyed buttons, so that is tested before the button is asked whether it
  // is active.
  for (plat::SceneObject* button : driver->SelList)
    if (!button->destroyed() && button->activeInHierarchy()) shown.push_back(button);
  return shown;
}

plat::SceneObject* Autoplay::NextLineButton() const {
  plat::SceneObject* button = world().find("NxtBtn");
  return button && button->activeInHierarchy() ? button : nullptr;
}

plat::SceneObject* Autoplay::LoadingButton() const {
  plat::SceneObject* holder = world().find("Loading");
  const Loading* loading = holder ? holder->behaviour<Loading>() : nullptr;
  return loading && loading->BotMayPressOK() ? loading->OkButton() : nullptr;
}

plat::SceneObject* Autoplay::WaitingTitle() const {
  if (Spared()) return nullptr;
  plat::SceneObject* camera = world().find("Main Camera");
  const Common* driver = camera ? camera->behaviour<Common>() : nullptr;
  const TitleScript* title = driver ? driver->TitleScript : nullptr;
  if (!title || title->TitleSelDisp || !title->TouchScreenImg) return nullptr;
  return title->TouchScreenImg->activeInHierarchy() ? title->TouchScreenImg : nullptr;
}

// After a refusal the choice buttons no longer count as a target, so the bot turns idle in front
// of them and the run can end.
bool Autoplay::HasTarget() const {
  if (Spared()) return false;
  return (!refused_ && !Choices().empty()) || NextLineButton() || LoadingButton() || WaitingTitle();
}

bool Autoplay::idle() const { return !enabled || probing_ || (!releaseDue_ && !HasTarget()); }

// While the flag is set `idle` answers true. Without it the bot's own waiting target would make
// the world look busy, and `Feed` would wait for itself forever.
bool Autoplay::WorldQuiet() const {
  probing_ = true;
  const bool quiet = world().idle();
  probing_ = false;
  return quiet;
}

// `count` must be at least 1, because the random pick divides by it; `Feed` asks only when buttons
// are shown.
std::optional<int> Autoplay::PickChoice(int count) {
  switch (policy_.kind) {
    case AutoplayPolicy::Kind::First: return 0;
    case AutoplayPolicy::Kind::Last: return count - 1;
    // A plain modulo keeps a seed's picks the same with every standard library.
    case AutoplayPolicy::Kind::Random:
      return static_cast<int>(random_() % static_cast<unsigned>(count));
    case AutoplayPolicy::Kind::List: break;
  }
  if (nextIndex_ >= policy_.indices.size()) return 0;  // a used-up list goes on as `first`
  // The entry is used up even if it does not fit. With the list 0,5 and two buttons each time, the
  // first choice presses button 0 and the second logs the error and gives nothing.
  const int index = policy_.indices[nextIndex_++];
  if (index < count) return index;
  plat::logError("autoplay: choice " + std::to_string(index) + " asked for, but only " +
                 std::to_string(count) + " choices are on screen");
  return std::nullopt;
}

void Autoplay::Feed(plat::InputSnapshot& input) {
  // The release comes before any look at targets, because the press may already have removed its
  // button or changed the scene.
  if (releaseDue_) {
    releaseDue_ = false;
    plat::releasePointer(input, pressedAt_);
    return;
  }
  // Picking uses up a list entry or a random number, so it must wait until the press can really
  // follow in this frame.
  if (!HasTarget() || !WorldQuiet()) return;
  plat::SceneObject* target = nullptr;
  const std::vector<plat::SceneObject*> choices =
      refused_ ? std::vector<plat::SceneObject*>{} : Choices();
  if (!choices.empty()) {
    const std::optional<int> pick = PickChoice(static_cast<int>(choices.size()));
    if (!pick) {
      refused_ = true;
      return;
    }
    target = choices[*pick];
    // From here on `Spared` holds in the title scene. The release of this press still goes out, as
    // it does not depend on a target.
    if (world().sceneName() == "Title") titleDone_ = true;
  } else if (plat::SceneObject* next = NextLineButton()) {
    target = next;
  } else {
    target = LoadingButton();
    if (!target) target = WaitingTitle();  // the press lands on no control: a tap on the screen
  }
  if (!target) return;
  pressedAt_ = plat::screenCentre(world(), *target);
  plat::pressPointer(input, pressedAt_);
  releaseDue_ = true;
}
