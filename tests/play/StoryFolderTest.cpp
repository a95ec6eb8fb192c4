// Playing a story folder from its sources, and proofreading runs that draw nothing.
#include <gtest/gtest.h>

#include "Player.h"

namespace {

using playtest::Events;
using playtest::Play;
using playtest::Playback;
using playtest::ReadFile;
using playtest::StoryFile;
using playtest::TempFolder;

constexpr const char* kPartOne = "--scene Game --exec-scn -1 --autoplay ";

/// The test story as a story folder, with `edit` applied to part one's source.
void PutStory(const TempFolder& story, const std::function<void(std::string&)>& edit) {
  for (int n = 1; n <= 3; ++n) {
    std::string text = ReadFile(StoryFile(n));
    if (n == 1) edit(text);
    story.put("scn" + std::to_string(n) + ".txt", text);
  }
}

TEST(StoryFolder, PlaysTheSourcesInFrontOfEveryOtherMount) {
  TempFolder story, data;
  PutStory(story, [](std::string& text) {
    text.replace(text.find("おはよう！"), std::string("おはよう！").size(), "こんばんは！");
  });
  // The packed test story stays mounted (Play adds it): the folder's source wins over it.
  const Playback run = Play(kPartOne + std::string("--story ") + story.path.string(), data.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const auto lines = Events(run, "line");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front()["text"], "こんばんは！今日はいい天気〜。");
  EXPECT_EQ(Events(run, "scene").back()["name"], "Title");
}

TEST(StoryFolder, ASourceThatDoesNotPackStopsTheStartWithItsLine) {
  TempFolder story, data;
  PutStory(story, [](std::string& text) {
    while (std::count(text.begin(), text.end(), '\n') < 9000) text += "4\t_\tx\n";
  });
  const Playback run = Play(kPartOne + std::string("--story ") + story.path.string(), data.path);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "kamishibai: scn1.txt:9000: error: the scenario has 9000 lines; the read-line flags "
            "track at most 8999\n");
}

TEST(Proofreading, ARunThatDrawsNothingWritesTheSameTranscriptAsOneThatDraws) {
  TempFolder quietData, drawnData, shots;
  const Playback quiet = Play(kPartOne, quietData.path);
  const Playback drawn = Play(
      kPartOne + std::string("--screenshot ") + (shots.path / "end.png").string(), drawnData.path);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(drawn.status, 0);
  EXPECT_GT(Events(quiet, "line").size(), 10u);
  EXPECT_EQ(quiet.events, drawn.events);
  EXPECT_TRUE(std::filesystem::exists(shots.path / "end.png"));
}

}  // namespace
