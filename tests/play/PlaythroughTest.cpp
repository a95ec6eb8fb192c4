// Whole parts of the test story played by the autoplay bot, checked against the story's source.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "StorySource.h"

namespace {

using playtest::Dialogue;
using playtest::Events;
using playtest::ExpectCleanEndAtTitle;
using playtest::Play;
using playtest::Playback;
using playtest::Said;
using playtest::TempFolder;

const GString& Table() {
  // Parsed on first use and kept in a static, so the returned reference stays valid for every test
  // in the process.
  static const auto table = GString::Parse(
      playtest::ReadFile(std::string(KS_TEST_DATA_DIR) + "/story/GStrings.txt"), nullptr);
  return *table;
}

std::string Shown(std::string_view source) { return playtest::Shown(Table(), source); }

// A part as the `--exec-scn` flag names it and as its source file is numbered: -1 plays scn1.txt,
// -3 plays scn3.txt.
struct Part {
  int execScn;
  int fileNumber;
};

class PartPlaythrough : public testing::TestWithParam<Part> {};

TEST_P(PartPlaythrough, EveryLineShownIsTheStorysWithItsSpeakerUpToThePartEnd) {
  TempFolder data;
  const Playback run =
      Play("--scene Game --autoplay --exec-scn " + std::to_string(GetParam().execScn), data.path);
  ExpectCleanEndAtTitle(run);

  const std::string file = playtest::StoryFile(GetParam().fileNumber);
  const std::vector<Dialogue> source = playtest::SourceDialogue(Table(), file);
  const std::set<Dialogue> known(source.begin(), source.end());
  const auto lines = Events(run, "line");
  ASSERT_FALSE(lines.empty());
  // Checks membership only, not order or completeness: the bot follows one branch at each choice,
  // so source lines on other branches need not appear.
  for (const auto& line : lines)
    EXPECT_TRUE(known.contains(Said(line))) << "not in the story: " << line.dump();
  EXPECT_EQ(lines.front()["speaker"], source.front().speaker);
  EXPECT_EQ(lines.front()["text"], source.front().text);
  // Looks the last shown line up in the source set, because `endsPart` is read from the source's
  // entry. The `end()` test comes first, so a line that is not in the story fails the check
  // instead of dereferencing the end iterator.
  const auto last = known.find(Said(lines.back()));
  EXPECT_TRUE(last != known.end() && last->endsPart)
      << "the last line does not end the part: " << lines.back().dump();

  const auto choices = playtest::SourceChoices(Table(), file);
  // A part that shows no choices passes, as the loop then has nothing to check.
  for (const auto& event : Events(run, "choices"))
    EXPECT_TRUE(choices.contains(event["labels"].get<std::vector<std::string>>())) << event.dump();
}

INSTANTIATE_TEST_SUITE_P(TestStory, PartPlaythrough,
                         testing::Values(Part{-1, 1}, Part{-2, 2}, Part{-3, 3}),
                         [](const auto& info) {
                           // Named by file number because gtest allows only letters, digits and
                           // underscores here, and the minus sign of `execScn` would break that.
                           return "File" + std::to_string(info.param.fileNumber);
                         });

TEST(Autoplay, ThePolicyPicksTheChoiceThroughTheButtons) {
  // Part one's first choice goes into the shrine, the second back home.
  TempFolder data;
  // Goes through the same table as the source lines, so that it can equal the text in the
  // transcript.
  const std::string home = Shown("やっぱり家に帰ろうかな……。");
  auto sawHome = [&](const Playback& run) {
    for (const auto& line : Events(run, "line"))
      if (line["text"] == home) return true;
    return false;
  };
  // `first` is index 0 and `1` is the second choice, so only the second run may reach the line
  // about going home.
  const Playback first = Play("--scene Game --exec-scn -1 --autoplay=first", data.path);
  const Playback second = Play("--scene Game --exec-scn -1 --autoplay=1", data.path);
  ExpectCleanEndAtTitle(first);
  ExpectCleanEndAtTitle(second);
  EXPECT_FALSE(sawHome(first));
  EXPECT_TRUE(sawHome(second));
}

TEST(Autoplay, AChoiceBeyondThoseOnScreenLeavesTheRunIdleAtTheChoice) {
  TempFolder data;
  // Index 7 is out of range with two choices on screen; the run must report it and end by idling,
  // with status 0, rather than pick another choice.
  const Playback run = Play("--scene Game --exec-scn -1 --autoplay=7", data.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.errors.find("autoplay: choice 7 asked for, but only 2 choices are on screen"),
            std::string::npos)
      << run.errors;
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(Events(run, "choices").size(), 1u);
  EXPECT_EQ(Events(run, "scene").size(), 1u);  // still in the game scene
}

}  // namespace
