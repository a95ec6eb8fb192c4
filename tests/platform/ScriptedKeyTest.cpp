// Key steps of a script played into the frames' input.
#include <gtest/gtest.h>

#include "platform/ScriptedInput.h"
#include "tests/platform/TestWorld.h"

namespace {

// Totals over a whole run. The key and pointer fields count the frames in which their flag was
// set, `wheel` adds up signed notches, and `wheelFrames` counts the frames with any turn.
struct Seen {
  int tabs = 0, hides = 0, ctrlFrames = 0, pointerPresses = 0, wheel = 0, wheelFrames = 0;
};

// Plays the script as the main loop does, the backend spending each frame's keys first.
Seen PlayKeys(const std::string& text, int frames) {
  kstest::TestWorld w;
  std::string error;
  auto steps = plat::parseInputScript(text, "keys", error);
  EXPECT_TRUE(steps) << error;
  auto& holder = w.world.createObject("ScriptedInput");
  auto& script = static_cast<plat::ScriptedInput&>(
      holder.addBehaviour(std::make_unique<plat::ScriptedInput>(std::move(*steps), "keys")));
  Seen seen;
  for (int f = 0; f < frames; ++f) {
    // The order matters: last frame's presses are cleared before the script feeds its own, and the
    // counting comes after the feed. Without the clearing, one press would be counted again in
    // later frames.
    w.input.clearEdges();
    w.input.skipKeyHeld = false;  // no real key is down
    script.feed(w.input);
    seen.tabs += w.input.skipToggleKeyDown;
    seen.hides += w.input.hideKeyDown;
    seen.ctrlFrames += w.input.skipKeyHeld;
    seen.pointerPresses += w.input.pointerDown;
    seen.wheel += w.input.wheel;
    seen.wheelFrames += w.input.wheel != 0;
    w.frame();
  }
  // `frames` has to be large enough for the script to play out, or the totals would describe only
  // part of it.
  EXPECT_TRUE(script.finished());
  return seen;
}

TEST(ScriptedKeys, AKeyPressesOnceAndCtrlIsHeldForItsFrames) {
  const Seen seen = PlayKeys(
      "{\"key\":\"Tab\",\"after\":0}\n"
      "{\"key\":\"H\",\"frames\":5,\"after\":0}\n"
      "{\"key\":\"Left Ctrl\",\"frames\":7,\"after\":0}\n",
      40);
  EXPECT_EQ(seen.tabs, 1);
  EXPECT_EQ(seen.hides, 1) << "a held key presses once";
  EXPECT_EQ(seen.ctrlFrames, 7) << "from its press to the frame before its release";
  EXPECT_EQ(seen.pointerPresses, 0) << "a key is no pointer";
}

TEST(ScriptedKeys, AWheelStepTurnsItsNotchesInOneFrame) {
  const Seen seen = PlayKeys(
      "{\"wheel\":3,\"after\":0}\n"
      "{\"wheel\":-1,\"after\":2}\n",
      10);
  // The notches keep their sign: 3 in one frame and -1 in a later one add up to 2 over two frames.
  EXPECT_EQ(seen.wheel, 2);
  EXPECT_EQ(seen.wheelFrames, 2);
  EXPECT_EQ(seen.pointerPresses, 0) << "the wheel is no pointer";
}

}  // namespace
