// The settings page: OK keeps its values in the settings file, Cancel drops them.
#include <gtest/gtest.h>

#include <fstream>

#include "Player.h"

namespace {

using playtest::Events;
using playtest::TempFolder;

// Both folders live as long as the object, so a second Play on it is a restart with the settings
// the first run left; a new object starts with none.
struct SettingsRun {
  TempFolder config;
  TempFolder data;

  playtest::Playback Play(const std::string& steps) {
    // Each call overwrites the steps of the one before. The unnamed stream is closed at the end of
    // its statement, so the file is complete before the player reads it.
    const auto path = data.path / "steps.jsonl";
    std::ofstream(path) << steps;
    return playtest::Play("--scene Game --exec-scn -1 --input " + path.string(), data.path, false,
                          "XDG_CONFIG_HOME=" + config.path.string());
  }
  std::string File() const {
    return playtest::ReadFile(config.path / "kamishibai" / "settings.conf");
  }
};

// Ends in a line feed, so it can stand before or after other steps.
const char* kOpen = "{\"tap\":\"@BtnMenu\"}\n{\"tap\":\"設定\"}\n";

/// The texts of the last settings page shown.
nlohmann::json LastPage(const playtest::Playback& run) {
  // Each later page replaces the one before; the result stays null if the run never showed page
  // 15.
  nlohmann::json texts;
  for (const auto& menu : Events(run, "menu"))
    if (menu["page"] == 15) texts = menu["texts"];
  return texts;
}

TEST(SettingsPage, OkKeepsTheValuesAcrossARestart) {
  SettingsRun run;
  const auto first =
      run.Play(std::string(kOpen) +
               "{\"tap\":\"文字の速さ\"}\n{\"tap\":\"オートの待ち時間\"}\n"
               "{\"tap\":\"オートの待ち時間\"}\n{\"tap\":\"全画面\"}\n{\"tap\":\"声の音量\"}\n"
               "{\"tap\":\"消音\"}\n{\"tap\":\"OK\"}\n");
  EXPECT_EQ(first.status, 0) << first.errors;
  EXPECT_EQ(first.errors, "");
  // The music and effect volumes, whose rows were not tapped, have no line in the file.
  EXPECT_EQ(run.File(),
            "text_speed = fast\nauto_delay = 4000\nvoice_volume = 0\nmute = true\n"
            "fullscreen = true\n");
  EXPECT_EQ(Events(first, "menu").back()["page"], -1) << "OK closes the menu";

  // Only opens the page, so the values it shows come from what the first run stored.
  const auto second = run.Play(kOpen);
  EXPECT_EQ(
      LastPage(second),
      (nlohmann::json{"設定", "文字の速さ  <color=navy>はやい</color>",
                      "オートの待ち時間  <color=navy>4秒</color>",
                      "全画面  <color=navy>オン</color>", "音楽の音量  <color=navy>100%</color>",
                      "効果音の音量  <color=navy>100%</color>", "声の音量  <color=navy>0%</color>",
                      "消音  <color=navy>オン</color>", "OK", "Cancel"}));
}

TEST(SettingsPage, CancelDropsTheChangesAndTheValuesGoRound) {
  SettingsRun run;
  std::string steps = kOpen;
  for (int i = 0; i < 5; ++i) steps += "{\"tap\":\"文字の速さ\"}\n";        // round to "fast"
  for (int i = 0; i < 5; ++i) steps += "{\"tap\":\"オートの待ち時間\"}\n";  // round to 1.5 s
  const auto cancelled = run.Play(steps + "{\"tap\":\"Cancel\"}\n" + kOpen);
  EXPECT_EQ(cancelled.status, 0) << cancelled.errors;
  std::vector<std::string> speeds;
  for (const auto& menu : Events(cancelled, "menu"))
    if (menu["page"] == 15) speeds.push_back(menu["texts"][1]);
  const std::vector<std::string> expected = {"ふつう", "はやい", "一瞬",
                                             "おそい", "ふつう", "はやい"};
  // One page on opening, one after each of the ten taps, and one when the menu is opened again
  // after Cancel: 1 + 10 + 1 = 12.
  ASSERT_EQ(speeds.size(), 12u);
  // Pages 0 to 5 are the opening and the five speed taps; with four speeds, the fifth tap lands
  // one step past the start.
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NE(speeds[i].find(expected[i]), std::string::npos) << i << ": " << speeds[i];
  // Page 10 follows the last delay tap, just before Cancel. It still says はやい while page 11 is
  // back at ふつう, which shows the change was dropped.
  EXPECT_NE(speeds[10].find("はやい"), std::string::npos) << "the delay's steps keep the speed";
  EXPECT_NE(speeds.back().find("ふつう"), std::string::npos) << "cancelled: " << speeds.back();
  EXPECT_EQ(LastPage(cancelled)[2], "オートの待ち時間  <color=navy>1.5秒</color>");
  EXPECT_FALSE(std::filesystem::exists(run.config.path / "kamishibai" / "settings.conf"));
}

}  // namespace
