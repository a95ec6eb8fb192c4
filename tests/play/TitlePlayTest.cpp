// Runs begun at the splash or the title: autoplay taps the waiting title once and presses one
// title choice by its policy; afterwards the waiting title is left alone and the run ends there.
#include <gtest/gtest.h>

#include "Player.h"

namespace {

using playtest::Events;
using playtest::TempFolder;

std::vector<std::string> SceneNames(const playtest::Playback& run) {
  std::vector<std::string> names;
  for (const auto& e : Events(run, "scene")) names.push_back(e["name"]);
  return names;
}

TEST(TitlePlay, FromTheSplashAutoplayStartsPartOneAndEndsAtTheWaitingTitle) {
  TempFolder data;
  const auto run = playtest::Play("--autoplay=1", data.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(SceneNames(run), (std::vector<std::string>{"Splash", "Title", "Game", "Title"}));
  EXPECT_EQ(Events(run, "scene")[1]["t"], 180) << "the title comes at 3 s";
  const auto choices = Events(run, "choices");
  ASSERT_GE(choices.size(), 2u);
  EXPECT_EQ(choices[0]["labels"],
            (std::vector<std::string>{"まえがき", "第一部", "第二部", "つづきから", "メイキング",
                                      "あとがき"}));
  // Part one's own choice came after the title's: the used-up list went on as "first".
  EXPECT_GT(choices[1]["t"].get<int>(), Events(run, "scene")[2]["t"].get<int>());
  const auto lines = Events(run, "line");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front()["text"], "おはよう！今日はいい天気〜。");
  EXPECT_GT(Events(run, "scene")[3]["t"].get<int>(), lines.back()["t"].get<int>());
}

TEST(TitlePlay, TheForewordChoiceReachesTheViewer) {
  TempFolder data;
  const auto run = playtest::Play("--scene Title --autoplay=0", data.path);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(SceneNames(run), (std::vector<std::string>{"Title", "ShowMaking"}));
  EXPECT_FALSE(Events(run, "viewer").empty());
}

TEST(TitlePlay, ARunBegunInTheGameLeavesTheTitleAlone) {
  TempFolder data;
  const auto run = playtest::Play("--scene Game --exec-scn -1 --autoplay", data.path);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(SceneNames(run), (std::vector<std::string>{"Game", "Title"}));
  EXPECT_EQ(Events(run, "choices").size(), 1u) << "only part one's choice, no title choices";
}

}  // namespace
