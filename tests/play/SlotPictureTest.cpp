// A slot's picture through the player: written with the save, shown on the save page with the
// slot's time, removed with the slot; a slot without one shows its time all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Player.h"

namespace {

using playtest::Events;
using playtest::TempFolder;

/// The last save page the run showed.
nlohmann::json LastSavePage(const playtest::Playback& run) {
  nlohmann::json page;
  for (const auto& menu : Events(run, "menu"))
    if (menu["page"] == 7) page = menu;
  return page;
}

TEST(SlotPicture, ASaveWritesItShowsAndDeletingTheSlotRemovesIt) {
  TempFolder data, scratch;
  const auto steps = data.path / "steps.jsonl";
  std::ofstream(steps) << "{\"tap\":\"@NxtBtn\"}\n"
                          "{\"tap\":\"@BtnMenu\"}\n{\"tap\":\"セーブ\"}\n"
                          "{\"tap\":\"@SaveBox[2]/Button\"}\n{\"tap\":\"@CloseBtn\"}\n"
                          "{\"tap\":\"@BtnMenu\"}\n{\"tap\":\"セーブ\"}\n";
  // The offscreen renderer draws, so there is a screen to take a picture of.
  const std::string args = "--scene Game --exec-scn -1 --screenshot " +
                           (scratch.path / "shot.png").string() + " --input " + steps.string();
  const auto saved = playtest::Play(args, data.path);
  ASSERT_EQ(saved.status, 0) << saved.errors;
  const std::filesystem::path picture = data.path / "slots" / "2.png";
  ASSERT_TRUE(std::filesystem::exists(picture));
  EXPECT_EQ(playtest::ReadFile(picture).substr(1, 3), "PNG");
  const auto page = LastSavePage(saved);
  ASSERT_TRUE(page.contains("pictures")) << page.dump();
  EXPECT_EQ(page["pictures"][2], "SlotPictures/2");
  EXPECT_EQ(page["pictures"][0], "") << "an empty slot shows none";
  const std::string slot = page["texts"][7];  // title, text, then number and name per slot
  EXPECT_NE(slot.find("\n<size=18><color=grey>"), std::string::npos) << slot;

  // A later run shows it from the file; holding the slot and deleting it removes the picture.
  std::ofstream(steps) << "{\"tap\":\"@BtnMenu\"}\n{\"tap\":\"セーブ\"}\n"
                          "{\"hold\":\"@SaveBox[2]/Button\",\"frames\":150}\n"
                          "{\"tap\":\"削除する\"}\n{\"tap\":\"OK\"}\n{\"tap\":\"@CloseBtn\"}\n"
                          "{\"tap\":\"@BtnMenu\"}\n{\"tap\":\"セーブ\"}\n";
  const auto deleted = playtest::Play(args, data.path);
  ASSERT_EQ(deleted.status, 0) << deleted.errors;
  const auto pages = Events(deleted, "menu");
  const auto first =
      std::find_if(pages.begin(), pages.end(), [](auto& p) { return p["page"] == 7; });
  ASSERT_NE(first, pages.end());
  EXPECT_EQ((*first)["pictures"][2], "SlotPictures/2") << first->dump();
  EXPECT_FALSE(std::filesystem::exists(picture));
  EXPECT_FALSE(LastSavePage(deleted).contains("pictures"));
}

/// A PNG's width and height, from its header.
std::pair<int, int> PngSize(const std::string& png) {
  const auto at = [&png](std::size_t i) {
    return static_cast<int>(static_cast<unsigned char>(png.at(i)));
  };
  return {at(16) << 24 | at(17) << 16 | at(18) << 8 | at(19),
          at(20) << 24 | at(21) << 16 | at(22) << 8 | at(23)};
}

TEST(SlotPicture, AWindowOfAnotherShapeGivesThePictureOfTheGameWithoutTheBars) {
  TempFolder data, scratch;
  const auto steps = data.path / "steps.jsonl";
  std::ofstream(steps) << "{\"tap\":\"@BtnMenu\"}\n{\"tap\":\"セーブ\"}\n"
                          "{\"tap\":\"@SaveBox[0]/Button\"}\n";
  // A landscape window: the portrait game stands between black bars.
  const auto run =
      playtest::Play("--scene Game --exec-scn -1 --screen 1100x700 --screenshot " +
                         (scratch.path / "shot.png").string() + " --input " + steps.string(),
                     data.path);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string png = playtest::ReadFile(data.path / "slots" / "0.png");
  ASSERT_GT(png.size(), 24u);
  const auto [width, height] = PngSize(png);
  EXPECT_GT(height, width) << "the picture has the game's portrait shape, not the window's";
}

TEST(SlotPicture, WithoutARendererASaveHasNoPictureAndTheSlotStillShowsItsTime) {
  TempFolder data;
  const auto steps = data.path / "steps.jsonl";
  std::ofstream(steps) << "{\"tap\":\"@BtnMenu\"}\n{\"tap\":\"セーブ\"}\n"
                          "{\"tap\":\"@SaveBox[0]/Button\"}\n{\"tap\":\"@CloseBtn\"}\n"
                          "{\"tap\":\"@BtnMenu\"}\n{\"tap\":\"セーブ\"}\n";
  const auto run =
      playtest::Play("--scene Game --exec-scn -1 --input " + steps.string(), data.path);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(std::filesystem::exists(data.path / "slots" / "0.png"));
  const auto page = LastSavePage(run);
  EXPECT_FALSE(page.contains("pictures"));
  const std::string slot = page["texts"][3];
  EXPECT_NE(slot.find("\n<size=18><color=grey>"), std::string::npos) << slot;
}

}  // namespace
