// Scripted input: the step parser, and scripts played by the player binary.
#include <gtest/gtest.h>

#include <fstream>

#include "Player.h"
#include "platform/ScriptedInput.h"

namespace {

using plat::InputStep;
using plat::InputTarget;
using playtest::Events;
using playtest::TempFolder;

// Covers each action with the target forms it can take, and the defaults of fields that a step
// leaves out. The text also mixes in an empty line and a CRLF ending, which the parser must
// accept.
TEST(InputScript, ReadsEveryStepAndTargetForm) {
  const std::string text =
      "{\"tap\":\"家に帰る\"}\n"
      "\n"
      "{\"tap\":\"@BtnSel[1]/Text\",\"after\":12}\r\n"
      "{\"hold\":[10,20.5],\"frames\":30}\n"
      "{\"drag\":[[0,0],[100,50]],\"frames\":10}\n"
      "{\"pinch\":[[1,2],[3,4]],\"to\":[[5,6],[7,8]],\"frames\":4,\"after\":0}\n"
      "{\"hold\":\"@SaveBox[0]/Button\",\"seconds\":2.5}\n"
      "{\"key\":\"Tab\"}\n"
      "{\"tap\":[1,2],\"button\":\"right\"}\n"
      "{\"key\":\"Left Ctrl\",\"frames\":40}\n"
      "{\"key\":\"Right Ctrl\",\"seconds\":1,\"after\":3}\n"
      "{\"wheel\":-3,\"after\":2}\n";
  std::string error;
  const auto steps = plat::parseInputScript(text, "s.jsonl", error);
  ASSERT_TRUE(steps) << error;
  // The text has 12 lines but 11 steps, since the empty second line yields none.
  ASSERT_EQ(steps->size(), 11u);
  const auto& s = *steps;
  EXPECT_EQ(s[0].action, InputStep::Action::Tap);
  EXPECT_EQ(s[0].from[0].kind, InputTarget::Kind::Text);
  EXPECT_EQ(s[0].from[0].text, "家に帰る");
  // An absent "after" stays unset and differs from a given 0, which step 4 below keeps as a value.
  EXPECT_FALSE(s[0].after);
  EXPECT_EQ(s[1].line, 3);
  // "@BtnSel[1]/Text" is split into three parts: the object name, the match number in brackets and
  // the child after the slash.
  EXPECT_EQ(s[1].from[0].kind, InputTarget::Kind::Name);
  EXPECT_EQ(s[1].from[0].text, "BtnSel");
  EXPECT_EQ(s[1].from[0].index, 1);
  EXPECT_EQ(s[1].from[0].child, "Text");
  EXPECT_EQ(s[1].after, 12u);
  EXPECT_EQ(s[2].action, InputStep::Action::Hold);
  EXPECT_EQ(s[2].from[0].point, (plat::Vec2{10, 20.5f}));
  EXPECT_EQ(s[2].frames, 30);
  EXPECT_EQ(s[3].action, InputStep::Action::Drag);
  EXPECT_EQ(s[3].to[0].point, (plat::Vec2{100, 50}));
  EXPECT_EQ(s[4].action, InputStep::Action::Pinch);
  EXPECT_EQ(s[4].fingers, 2);
  EXPECT_EQ(s[4].to[1].point, (plat::Vec2{7, 8}));
  EXPECT_EQ(s[4].after, 0u);
  // A length is given either in frames or in seconds; `seconds` stays unset when the step uses
  // frames.
  EXPECT_FALSE(s[4].seconds);
  EXPECT_EQ(s[5].action, InputStep::Action::Hold);
  EXPECT_EQ(s[5].seconds, 2.5);
  EXPECT_EQ(s[6].action, InputStep::Action::Key);
  EXPECT_EQ(s[6].key, "Tab");
  // A key step without a length lasts one frame, and it uses no fingers because it has no place on
  // the screen.
  EXPECT_EQ(s[6].frames, 1);
  EXPECT_EQ(s[6].fingers, 0);
  EXPECT_EQ(s[6].button, InputStep::Button::Left);
  EXPECT_EQ(s[7].button, InputStep::Button::Right);
  EXPECT_EQ(s[8].key, "Left Ctrl");
  EXPECT_EQ(s[8].frames, 40);
  EXPECT_EQ(s[9].seconds, 1.0);
  EXPECT_EQ(s[9].after, 3u);
  EXPECT_EQ(s[10].action, InputStep::Action::Wheel);
  EXPECT_EQ(s[10].notches, -3);
  EXPECT_EQ(s[10].fingers, 0);
  EXPECT_EQ(s[10].after, 2u);
}

// Each case is a single bad step with a part of the message it must cause. The cases go from
// broken JSON over wrong targets and ranges to fields that belong to another action.
TEST(InputScript, AFaultyStepNamesItsLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"tap", "s:1: not a JSON object"},
      {"[1,2]", "s:1: a step is a JSON object"},
      {"{}", "s:1: a step has exactly one of"},
      {"{\"tap\":\"a\",\"hold\":\"b\",\"frames\":2}", "s:1: a step has exactly one of"},
      {"{\"tap\":\"\"}", "s:1: tap: an empty text matches every button"},
      {"{\"tap\":\"@\"}", "s:1: \"@\": no object name after \"@\""},
      {"{\"tap\":\"@A[x]\"}", "match number in [k]"},
      {"{\"tap\":\"@A[-1]\"}", "match number in [k]"},
      {"{\"tap\":\"@A[2\"}", "match number in [k]"},
      {"{\"tap\":\"@A/\"}", "expected \"/Child\""},
      {"{\"tap\":\"@A[0]B\"}", "expected \"/Child\""},
      {"{\"tap\":[1]}", "s:1: tap: a point is [x, y]"},
      {"{\"tap\":[1e300,0]}", "the point is out of range"},
      {"{\"tap\":\"a\",\"frames\":3}", "a tap takes no \"frames\""},
      {"{\"hold\":\"a\"}", "\"frames\" is missing"},
      {"{\"hold\":\"a\",\"frames\":0}", "\"frames\" must be a whole number of frames from 1"},
      {"{\"hold\":\"a\",\"frames\":2.5}", "\"frames\" must be a whole number"},
      {"{\"tap\":\"a\",\"after\":-1}", "\"after\" must be a whole number of frames from 0"},
      {"{\"drag\":[\"@A\",[1,2]],\"frames\":3}", "drag: a point is [x, y]"},
      {"{\"pinch\":[[1,2],[3,4]],\"frames\":3}", "pinch: \"to\" is missing"},
      {"{\"tap\":\"a\",\"to\":[[1,2],[3,4]]}", "\"to\" belongs to a pinch"},
      {"{\"tap\":\"a\",\"wait\":3}", "unknown key \"wait\""},
      {"{\"tap\":\"a\",\"seconds\":3}", "\"seconds\" belongs to a hold"},
      {"{\"drag\":[[1,2],[3,4]],\"seconds\":3}", "\"seconds\" belongs to a hold"},
      {"{\"hold\":\"a\",\"frames\":2,\"seconds\":3}", "\"frames\" or \"seconds\", not both"},
      {"{\"hold\":\"a\",\"seconds\":0}", "\"seconds\" must be a number of seconds above 0"},
      {"{\"hold\":\"a\",\"seconds\":\"3\"}", "\"seconds\" must be a number"},
      {"{\"hold\":\"a\",\"seconds\":1e9}", "at most 16000"},
      {"{\"key\":\"Q\"}", "\"key\" is one of \"Space\", \"Return\""},
      {"{\"key\":\"tab\"}", "\"key\" is one of"},
      {"{\"key\":9}", "\"key\" is one of"},
      {"{\"key\":\"Tab\",\"frames\":0}", "\"frames\" must be a whole number of frames from 1"},
      {"{\"key\":\"Tab\",\"to\":[[1,2],[3,4]]}", "\"to\" belongs to a pinch"},
      {"{\"key\":\"Tab\",\"tap\":\"a\"}", "s:1: a step has exactly one of"},
      {"{\"wheel\":0}", "\"wheel\" must be a whole number of notches from -1000 to 1000, not 0"},
      {"{\"wheel\":1.5}", "\"wheel\" must be a whole number"},
      {"{\"wheel\":5000}", "\"wheel\" must be a whole number"},
      {"{\"wheel\":1,\"frames\":2}", "a wheel step takes no \"frames\""},
      {"{\"wheel\":1,\"seconds\":2}", "\"seconds\" belongs to a hold or a key"},
      {"{\"wheel\":1,\"tap\":\"a\"}", "a step has exactly one of"},
      {"{\"tap\":\"a\",\"button\":\"side\"}", "\"button\" is \"left\", \"right\" or \"middle\""},
      {"{\"key\":\"Tab\",\"button\":\"right\"}", "\"button\" belongs to a tap"},
      // What the script quotes is written out: the reason stays one line a terminal only shows.
      {"{\"tap\":\"a\",\"x\\u001b[2Jy\\nz\":1}", "unknown key \"x\\x1b[2Jy\\nz\""},
  };
  for (auto [line, reason] : cases) {
    std::string error;
    const std::string text = std::string("{\"tap\":\"ok\"}\n") + line + "\n";
    // One bad step makes the whole script fail, even though the step before it is valid.
    EXPECT_FALSE(plat::parseInputScript(text, "s", error)) << line;
    const std::string expected = std::string(reason).starts_with("s:1: ")
                                     ? "s:2: " + std::string(reason).substr(5)
                                     : std::string(reason);
    EXPECT_NE(error.find(expected), std::string::npos) << line << " gave: " << error;
    // Checked for each case, so reasons listed without a position must carry the line number too.
    EXPECT_TRUE(error.starts_with("s:2: ")) << error;
  }
}

// The temporary stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is returned. The player can then read the complete script. A second call with
// the same folder replaces the first script.
std::string WriteScript(const TempFolder& folder, const std::string& text) {
  const auto path = folder.path / "steps.jsonl";
  std::ofstream(path) << text;
  return path.string();
}

TEST(InputScript, TapsReachTheChoiceAndPickItByItsText) {
  // Part one shows 20 lines before its first choice.
  TempFolder folder;
  std::string steps;
  // One tap on the next button for each of the 20 lines; these are steps 0 to 19, and the tap on
  // the choice is step 20.
  for (int i = 0; i < 20; ++i) steps += "{\"tap\":\"@NxtBtn\"}\n";
  steps += "{\"tap\":\"家に帰る\"}\n";
  // The script is written while the arguments are evaluated, so it exists before the player
  // starts. The same temporary folder also serves as the data folder.
  const auto run = playtest::Play(
      "--scene Game --exec-scn -1 --autoplay --input " + WriteScript(folder, steps), folder.path);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const auto inputs = Events(run, "input");
  // 20 taps and one choice make 21 input events; the last has number 20 because steps count from
  // 0.
  ASSERT_EQ(inputs.size(), 21u);
  EXPECT_EQ(inputs.back()["step"], 20);
  // This line shows that the tap picked the intended choice, which the input events alone would
  // not prove.
  bool home = false;
  for (const auto& line : Events(run, "line"))
    home = home || line["text"] == "やっぱり家に帰ろうかな……。";
  EXPECT_TRUE(home);
  // Autoplay took over after the last step.
  EXPECT_EQ(playtest::LastBeforeTheEnd(run)["name"], "Title");
}

// These steps all parse, so the run starts, and each fails only when its target is looked for on
// the screen.
TEST(InputScript, ATargetNotOnScreenEndsTheRunWithItsReason) {
  // The first tap on "@NxtBtn" succeeds while "@NxtBtn[1]" finds nothing: match numbers count from
  // 0, so [1] asks for a second one. The drag starts at a valid point but ends at y = -5, so the
  // end point is checked as well. The last case shows that control characters from the script are
  // written out in the message, which keeps it on one line.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"tap\":\"@Face4\"}", "steps.jsonl:2: \"@Face4\" is not on screen\n"},
      {"{\"tap\":\"@NxtBtn[1]\"}", "steps.jsonl:2: \"@NxtBtn[1]\" is not on screen\n"},
      {"{\"tap\":\"no such button\"}",
       "steps.jsonl:2: a button with the text \"no such button\" is not on screen\n"},
      {"{\"drag\":[[10,10],[10,-5]],\"frames\":2}",
       "steps.jsonl:2: the point [10, -5] is not on screen\n"},
      {"{\"tap\":\"no\\u0000such\\u001b[31m\\nbutton\"}",
       "steps.jsonl:2: a button with the text \"no\\x00such\\x1b[31m\\nbutton\" is not on "
       "screen\n"},
  };
  for (auto [step, reason] : cases) {
    // A new folder for each case, so that no run starts from the data store another one left.
    TempFolder folder;
    const auto run =
        playtest::Play("--scene Game --exec-scn -1 --input " +
                           WriteScript(folder, std::string("{\"tap\":\"@NxtBtn\"}\n") + step),
                       folder.path);
    EXPECT_EQ(run.status, 1) << step;
    EXPECT_TRUE(run.errors.starts_with("kamishibai: ")) << run.errors;
    // The script's path lies in a temporary folder whose name varies, so only the program name at
    // the start and the file name, line and reason at the end are compared.
    EXPECT_TRUE(run.errors.ends_with(std::string("/") + reason)) << run.errors;
    // Only the opening tap is recorded; the step that found no target leaves no input event.
    EXPECT_EQ(Events(run, "input").size(), 1u) << step;
  }
}

}  // namespace
