// The demo game's story folders: every part in every language plays through with autoplay
// without an error or a warning and shows every dialogue line of its source, and lint finds
// nothing in them.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/common/ServedFolder.h"
#include "tests/demo/DemoParts.h"
#include "tests/play/StorySource.h"
#include "tools/Lint.h"
#include "tools/LintLanguages.h"

namespace {

using demo::Part;
using demo::StoryDir;
using playtest::Dialogue;
using playtest::Events;
using playtest::Playback;

class DemoPart : public testing::TestWithParam<Part> {};

TEST_P(DemoPart, AutoplayIsCleanAndShowsEveryDialogueLineOfTheSource) {
  const std::string dir = StoryDir(GetParam().lang);
  const std::string file = dir + "/scn" + std::to_string(GetParam().fileNumber) + ".txt";
  const auto table = GString::Parse(playtest::ReadFile(dir + "/GStrings.txt"), nullptr);
  const std::vector<Dialogue> source = playtest::SourceDialogue(*table, file);
  const std::set<Dialogue> known(source.begin(), source.end());
  const auto choices = playtest::SourceChoices(*table, file);

  // The first, the second and the last button of every choice reach every branch.
  std::set<Dialogue> seen;
  for (const char* policy : {"first", "1", "last"}) {
    SCOPED_TRACE(policy);
    playtest::TempFolder data;
    const Playback run = playtest::Play("--log warn --scene Game --exec-scn " +
                                            std::to_string(-GetParam().fileNumber) +
                                            " --autoplay=" + policy + " --story " + dir,
                                        data.path);
    playtest::ExpectCleanEndAtTitle(run);
    for (const auto& line : Events(run, "line")) {
      EXPECT_TRUE(known.contains(playtest::Said(line))) << "not in the source: " << line.dump();
      seen.insert(playtest::Said(line));
    }
    for (const auto& event : Events(run, "choices"))
      EXPECT_TRUE(choices.contains(event["labels"].get<std::vector<std::string>>()))
          << event.dump();
  }
  for (const Dialogue& line : source)
    EXPECT_TRUE(seen.contains(line)) << "never shown: " << line.speaker << ": " << line.text;
}

TEST(DemoPlay, FromTheSplashTheTitleStartsPartOne) {
  playtest::TempFolder data;
  const Playback run =
      playtest::Play("--log warn --autoplay=1 --story " + StoryDir("jp"), data.path);
  playtest::ExpectCleanEndAtTitle(run);
  std::vector<std::string> scenes;
  for (const auto& event : Events(run, "scene")) scenes.push_back(event["name"]);
  EXPECT_EQ(scenes, (std::vector<std::string>{"Splash", "Title", "Game", "Title"}));
  EXPECT_GT(Events(run, "line").size(), 100u);
}

TEST(DemoPlay, TheServedBundlesChangeTheLanguageAndBack) {
  // The bundles the build makes, served as the play command serves them: each change downloads
  // that language's story, and part one then opens with its first line in that language.
  Served served(std::string(KS_BIN_DIR) + "/../demo-bundles");
  ASSERT_FALSE(served.url.empty());
  playtest::TempFolder data;
  for (const char* lang : {"en", "th", "jp"}) {
    SCOPED_TRACE(lang);
    const Playback change = playtest::Play(
        "--server-url " + served.url + " --lang " + lang + " --scene Loading --autoplay",
        data.path);
    ASSERT_EQ(change.status, 0) << change.errors;
    ASSERT_EQ(Events(change, "scene").back().value("name", ""), "Title");
    const auto table =
        GString::Parse(playtest::ReadFile(StoryDir(lang) + "/GStrings.txt"), nullptr);
    const Dialogue first = playtest::SourceDialogue(*table, StoryDir(lang) + "/scn1.txt").front();
    const Playback part =
        playtest::Play("--scene Game --exec-scn -1 --autoplay --frames 400", data.path);
    const auto lines = Events(part, "line");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front()["text"], first.text);
  }
}

INSTANTIATE_TEST_SUITE_P(Story, DemoPart, testing::ValuesIn(demo::AllParts()),
                         [](const auto& info) { return demo::PartName(info.param); });

TEST(DemoTitle, EachStoryFolderOffersTheSixTitleChoicesAfterTheSplash) {
  for (const char* lang : {"jp", "en", "th"}) {
    SCOPED_TRACE(lang);
    playtest::TempFolder data;
    const Playback run =
        playtest::Play(std::string("--log warn --autoplay=1 --story ") + StoryDir(lang), data.path);
    playtest::ExpectCleanEndAtTitle(run);
    const auto scenes = Events(run, "scene");
    ASSERT_GE(scenes.size(), 3u);
    EXPECT_EQ(scenes[0]["name"], "Splash");
    EXPECT_EQ(scenes[1]["name"], "Title");
    EXPECT_EQ(scenes[2]["name"], "Game");
    const auto choices = Events(run, "choices");
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(choices[0]["labels"].size(), 6u) << choices[0].dump();
  }
}

TEST(DemoLint, EachStoryFolderIsClean) {
  for (const char* lang : {"jp", "en", "th"})
    for (const LintFinding& f : LintResources(StoryDir(lang)))
      ADD_FAILURE() << lang << ": " << FormatFinding(f);
}

TEST(DemoLint, EachBundleIsClean) {
  for (const char* platform : {"and", "ios", "mac"})
    for (const char* lang : {"jp", "en", "th"}) {
      const std::string bundle =
          std::string(KS_BIN_DIR) + "/../demo-bundles/" + platform + "/scn_" + lang + ".lumoxweb";
      ASSERT_TRUE(std::filesystem::exists(bundle)) << bundle;
      for (const LintFinding& f : LintResources(bundle))
        ADD_FAILURE() << bundle << ": " << FormatFinding(f);
    }
}

// A failure for every line of `file` that `wrong` holds, named with its file and line number.
template <class Wrong>
void ExpectNoLine(const std::string& file, Wrong wrong) {
  std::istringstream in(playtest::ReadFile(file));
  int number = 0;
  for (std::string line; std::getline(in, line);)
    if (++number, wrong(line)) ADD_FAILURE() << file << ":" << number << ": " << line;
}

TEST(DemoStage, OffStageSpeakersTalkFromAboveTheDialogueWindow) {
  // The placeholder face "o" places the name box of whoever speaks off stage; at the lower
  // positions 4 and 5 that box would sit below the dialogue window.
  const std::regex lowPlaceholder("\t[45]&o(\t|$)");
  for (const char* lang : {"jp", "en", "th"})
    for (int n = 1; n <= 3; ++n)
      ExpectNoLine(StoryDir(lang) + "/scn" + std::to_string(n) + ".txt", [&](const std::string& l) {
        return l.starts_with("3\t") && std::regex_search(l, lowPlaceholder);
      });
}

TEST(DemoStage, ThaiMenuTextsKeepToOneRow) {
  // A menu page gives each text row 29 pixels; a Thai row is drawn taller, so a second row
  // runs into the slot or button below it.
  ExpectNoLine(StoryDir("th") + "/KPW_menu.txt", [](const std::string& l) {
    return l.starts_with("4\t") && l.find('#') != std::string::npos;
  });
}

TEST(DemoLint, TheThreeLanguagesAgreeLineForLine) {
  EXPECT_TRUE(CompareLineNumbers({StoryDir("jp"), StoryDir("en"), StoryDir("th")}).empty());

  // A translation that drops a line moves every dialogue line after it: the first place where
  // the two parts is named, and a part that only one folder has is named too.
  playtest::TempFolder shifted;
  std::string text = playtest::ReadFile(StoryDir("en") + "/scn2.txt");
  text.erase(0, text.find('\n') + 1);
  shifted.put("scn2.txt", text);
  const std::string dir = shifted.path.string();
  std::vector<std::string> found;
  for (const LintFinding& f : CompareLineNumbers({StoryDir("jp"), dir}))
    found.push_back(FormatFinding(f));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].rfind(dir + "/scn1.txt:1: error: part 1 is in ", 0), 0u) << found[0];
  EXPECT_NE(found[1].find(dir + "/scn2.txt:"), std::string::npos) << found[1];
  EXPECT_NE(found[1].find("is a dialogue line"), std::string::npos) << found[1];
  EXPECT_EQ(found[2].rfind(dir + "/scn3.txt:1: error: part 3 is in ", 0), 0u) << found[2];
}

}  // namespace
