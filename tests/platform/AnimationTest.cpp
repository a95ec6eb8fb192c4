/*
 * Plays animations in a test world one frame at a time and checks what they write to scene
 * objects: scale, colour, position and the active flag. The tests that play something set up their
 * files first, then alternate play calls with frames of chosen length, so an expected value can be
 * worked out from the keys and the elapsed time. Failures during play are read from captured log
 * lines. The remaining tests hand JSON text straight to the parsers and look at the returned
 * variant, with no world involved.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/Animation.h"
#include "platform/Log.h"
#include "tests/common/LogCapture.h"

namespace {

// Idle scales 1 to 2 to 1 within its second, so 0.25 s in, halfway to the key at 0.5, the scale is
// 1.5. BtoC has no loop field and is expected to stop at 0.4 s. Its first track has no path and
// acts on the animator's own object, the other two reach the child through the path "Label".
const char* const kCurtain = R"({
  "default": "Idle",
  "states": {
    "Idle": {"duration": 1, "loop": true, "tracks": [
      {"property": "scale", "keys": [[0, [1, 1]], [0.5, [2, 2]], [1, [1, 1]]]}]},
    "BtoC": {"duration": 0.4, "tracks": [
      {"property": "color", "keys": [[0, "#000000FF"], [0.4, "#00000000"]]},
      {"path": "Label", "property": "active", "keys": [[0, true], [0.2, false]]},
      {"path": "Label", "property": "anchoredPosition", "keys": [[0, [0, 0]], [0.4, [0, 100]]]}]}
  }
})";

struct AnimWorld : kstest::TestWorld {
  // Members initialise in declaration order after the base class, so the world exists before
  // curtain, and curtain exists before label takes its address as parent. Swapping these two lines
  // would hand out a reference that is not bound yet.
  plat::SceneObject& curtain = world.createObject("Curtain");
  plat::SceneObject& label = world.createObject("Label", &curtain);
  AnimWorld() {
    folder.put("Anim/Curtain.json", kCurtain);
    // The colour track needs an image to write to, and the tests dereference image() without a
    // check.
    curtain.addImage();
    curtain.addAnimator().controllerName = "Anim/Curtain";
  }
};

TEST(Animation, DefaultStateLoopsAndAPlayedStateRunsToItsEndAndHolds) {
  AnimWorld t;
  auto& anim = *t.curtain.animator();
  t.frame(0.25f);
  EXPECT_EQ(anim.state, "Idle");
  EXPECT_NEAR(t.curtain.rect.scale.x, 1.5f, 1e-4f);
  t.frame(1.0f);  // Wraps around: 1.25 s is 0.25 s into the loop.
  EXPECT_NEAR(t.curtain.rect.scale.x, 1.5f, 1e-4f);
  EXPECT_TRUE(t.world.idle());  // A looping state does not keep the world busy.

  anim.play("BtoC");
  EXPECT_FALSE(t.world.idle());
  // A quarter of the 0.4 s: alpha has gone from 1 to 0.75 and the label from 0 to 25 of its 100.
  // The active key at 0.2 s is still ahead.
  t.frame(0.1f);
  EXPECT_NEAR(t.curtain.image()->color.a, 0.75f, 1e-4f);
  EXPECT_TRUE(t.label.activeSelf());
  EXPECT_NEAR(t.label.rect.anchoredPosition.y, 25, 1e-3f);
  t.frame(0.2f);
  EXPECT_FALSE(t.label.activeSelf());  // Active holds the last key passed.
  // Now 0.8 s in, twice the clip's length. Values stop at the last keys instead of running on past
  // them, which is why the next checks compare exactly.
  t.frame(0.5f);
  EXPECT_EQ(t.curtain.image()->color, (plat::Color{0, 0, 0, 0}));
  EXPECT_EQ(t.label.rect.anchoredPosition.y, 100);
  EXPECT_FALSE(anim.playing);
  EXPECT_TRUE(t.world.idle());

  // The first run left the label inactive and the image transparent, so the replay has to apply
  // the keys at time 0 again for the checks below to hold.
  anim.play("BtoC");  // From its start again.
  t.frame(0.1f);
  EXPECT_NEAR(t.curtain.image()->color.a, 0.75f, 1e-4f);
  EXPECT_TRUE(t.label.activeSelf());
  EXPECT_EQ(anim.plays, 3);  // The default state counts as a play.
}

TEST(Animation, AMissingStateOrControllerLogsOnceAndStops) {
  AnimWorld t;
  auto& anim = *t.curtain.animator();
  // Lets the default state start before the log is captured. The two frames after the bad play
  // then show that the error is not repeated frame by frame.
  t.frame();
  LogCapture log;
  anim.play("Nope");
  t.frame();
  t.frame();
  EXPECT_EQ(log.errors(),
            std::vector<std::string>{"animator of \"Curtain\": no state \"Nope\" in Anim/Curtain"});
  EXPECT_FALSE(anim.playing);
  EXPECT_TRUE(t.world.idle());

  anim.setController("Anim/Missing");
  // BtoC exists in the previous controller, so this also shows that no state of the old controller
  // is played once the new name is set.
  anim.play("BtoC");
  t.frame();
  t.frame();
  // The capture keeps its earlier lines, so the first error is expected again in front of the new
  // one.
  EXPECT_EQ(log.errors(),
            (std::vector<std::string>{"animator of \"Curtain\": no state \"Nope\" in Anim/Curtain",
                                      "animator controller \"Anim/Missing\" not found"}));
}

TEST(Animation, LegacyClipsPlayByTheLastPartOfTheirName) {
  kstest::TestWorld t;
  t.folder.put("Anim/HimeB1.json", R"({"duration": 0.5, "tracks": [
    {"property": "anchoredPosition", "keys": [[0, [0, 0]], [0.5, [50, -10]]]}]})");
  auto& face = t.world.createObject("FaceImg3");
  auto& legacy = face.addLegacyAnimation();
  legacy.clipNames = {"Anim/HimeB1"};
  legacy.play("HimeB1");
  // Half of the 0.5 s clip gives half of (50, -10). The second quarter second lands exactly on the
  // end, where the clip must also leave the playing list.
  t.frame(0.25f);
  EXPECT_EQ(face.rect.anchoredPosition, (plat::Vec2{25, -5}));
  t.frame(0.25f);
  EXPECT_EQ(face.rect.anchoredPosition, (plat::Vec2{50, -10}));
  EXPECT_TRUE(legacy.playing.empty());

  LogCapture log;
  legacy.play("HimeB2");  // Not among its clips.
  t.frame();
  EXPECT_EQ(log.errors(),
            std::vector<std::string>{"\"FaceImg3\" has no animation clip \"HimeB2\""});
  EXPECT_TRUE(legacy.playing.empty());
}

TEST(Animation, ParserErrorsNameTheFileAndThePlace) {
  // The expected texts are searched for within the message, so some leave out the file name or the
  // end of a longer sentence.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"states": []})", "c.json: states: expected an object of named states"},
      {R"({"states": {}, "default": "X"})", "c.json: default: names no state"},
      {R"({"states": {"A": {"duration": -1}}})",
       "c.json: states.A.duration: must be between 0 and 3600"},
      {R"({"states": {"A": {"duration": 1, "tracks": [{"property": "colour", "keys": [[0, 1]]}]}}})",
       "states.A.tracks[0].property: expected color, alpha"},
      {R"({"states": {"A": {"duration": 1, "tracks": [{"property": "alpha", "keys": [[2, 1]]}]}}})",
       "states.A.tracks[0].keys: must be between 0 and 1"},
      {R"({"states": {"A": {"duration": 1, "tracks": [{"property": "alpha", "keys": [[0.5, 1], [0.2, 0]]}]}}})",
       "states.A.tracks[0].keys: times must not go backwards"},
      {R"({"states": {"A": {"duration": 1, "tracks": [{"property": "alpha", "keys": []}]}}})",
       "states.A.tracks[0].keys: expected a list of [time, value]"},
      {R"({"states": {"A": {"duration": 1, "tracks": [{"property": "color", "keys": [[0, "red"]]}]}}})",
       "states.A.tracks[0].keys: expected a colour"},
      {"{\"states\":\n{", "c.json: parse error at line 2"},
  };
  for (auto [json, expected] : cases) {
    auto parsed = plat::parseAnimatorController(json, "c.json");
    // An ASSERT, because std::get below would throw if the parser had accepted the text.
    ASSERT_TRUE(std::holds_alternative<plat::AnimationError>(parsed)) << json;
    EXPECT_NE(std::get<plat::AnimationError>(parsed).message.find(expected), std::string::npos)
        << std::get<plat::AnimationError>(parsed).message;
  }
  auto clip = plat::parseAnimationClip(R"({"duration": 1, "speed": 2})", "k.json", "K");
  ASSERT_TRUE(std::holds_alternative<plat::AnimationError>(clip));
  EXPECT_EQ(std::get<plat::AnimationError>(clip).message, "k.json: speed: unknown field");
}

TEST(Animation, AKeyAtTheEndOfAClipWithAFractionalDurationIsAccepted) {
  // These decimals have no exact binary form. Read as a float, 0.7 becomes about 0.69999999, so a
  // key kept as a double would seem to lie past the end if the two were compared in different
  // precisions.
  for (const char* duration : {"0.7", "0.45", "0.1"}) {
    // The same text is spliced in as the duration and as the last key's time, so the two are equal
    // by construction.
    const std::string json = std::string(R"({"states": {"A": {"duration": )") + duration +
                             R"(, "tracks": [{"property": "alpha", "keys": [[0, 1], [)" + duration +
                             R"(, 0]]}]}}})";
    auto parsed = plat::parseAnimatorController(json, "c.json");
    EXPECT_FALSE(std::holds_alternative<plat::AnimationError>(parsed)) << duration;
  }
}

}  // namespace
