// The skip keys, the right click and the hidden window, played by the player binary.
#include <gtest/gtest.h>

#include <fstream>

#include "Player.h"

namespace {

using playtest::Events;
using playtest::TempFolder;

std::vector<std::string> LineTexts(const playtest::Playback& run) {
  std::vector<std::string> texts;
  for (const auto& line : Events(run, "line")) texts.push_back(line["text"]);
  return texts;
}

playtest::Playback PlayPartOne(const TempFolder& data, const std::string& steps) {
  const auto path = data.path / "steps.jsonl";
  std::ofstream(path) << steps;
  return playtest::Play("--scene Game --exec-scn -1 --input " + path.string(), data.path);
}

std::string Taps(int n) {
  std::string steps;
  for (int i = 0; i < n; ++i) steps += "{\"tap\":\"@NxtBtn\"}\n";
  return steps;
}

TEST(PlayerKeys, CtrlHeldAndTabSkipTheReadLinesAsTheSkipButtonDoes) {
  // Where the skip button stops after six lines were read: the first unread line.
  TempFolder reference;
  ASSERT_EQ(PlayPartOne(reference, Taps(6)).status, 0);
  const auto byButton = LineTexts(PlayPartOne(reference, "{\"tap\":\"@BtnSkip\"}\n"));
  ASSERT_EQ(byButton.size(), 2u);
  for (const char* step : {"{\"key\":\"Left Ctrl\",\"frames\":60}",
                           "{\"key\":\"Right Ctrl\",\"frames\":60}", "{\"key\":\"Tab\"}"}) {
    TempFolder data;
    ASSERT_EQ(PlayPartOne(data, Taps(6)).status, 0);
    const auto run = PlayPartOne(data, std::string(step) + "\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(LineTexts(run), byButton) << step;
  }
  // On a line never read the skip button skips nothing, and neither do the keys.
  for (const char* step : {"{\"key\":\"Left Ctrl\",\"frames\":60}", "{\"key\":\"Tab\"}"}) {
    TempFolder fresh;
    const auto run = PlayPartOne(fresh, std::string(step) + "\n");
    EXPECT_EQ(LineTexts(run).size(), 1u) << step;
  }
}

TEST(PlayerKeys, ARightClickOpensTheMenuPageAndClosesIt) {
  TempFolder data;
  const auto run = PlayPartOne(data,
                               "{\"tap\":[300,600],\"button\":\"right\"}\n"
                               "{\"tap\":[300,600],\"button\":\"right\"}\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  const auto menus = Events(run, "menu");
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0]["page"], 1);
  EXPECT_EQ(menus[1]["page"], -1);
  EXPECT_EQ(LineTexts(run).size(), 1u) << "a right click is no tap";
}

TEST(PlayerKeys, HOrAMiddleClickHideTheWindowUntilTheNextTapOrKey) {
  // Hidden, then shown by the next press, which does nothing else: still the first line.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"key\":\"H\"}", "{\"tap\":[300,600]}"},
      {"{\"tap\":[300,600],\"button\":\"middle\"}", "{\"key\":\"Return\"}"},
      {"{\"key\":\"H\"}", "{\"key\":\"Left Ctrl\",\"frames\":2}"},
      {"{\"key\":\"H\"}", "{\"tap\":[300,600],\"button\":\"right\"}"},
  };
  for (const auto& [hide, show] : cases) {
    TempFolder data;
    const auto run = PlayPartOne(data, std::string(hide) + "\n" + show + "\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    const auto hidden = Events(run, "hidden");
    ASSERT_EQ(hidden.size(), 2u) << hide << " " << show;
    EXPECT_EQ(hidden[0]["on"], true);
    EXPECT_EQ(hidden[1]["on"], false);
    EXPECT_EQ(LineTexts(run).size(), 1u) << show << " only showed the window";
    EXPECT_TRUE(Events(run, "menu").empty()) << show;
  }
  // Shown again, the window takes taps as before.
  TempFolder data;
  const auto run = PlayPartOne(data, "{\"key\":\"H\"}\n{\"key\":\"Space\"}\n{\"key\":\"Space\"}\n");
  EXPECT_EQ(LineTexts(run).size(), 2u);
}

}  // namespace
