// The game context: one live at a time, the process-wide instances live and end in it, and its
// settings are what the layers read while it lives.
#include <gtest/gtest.h>

#include "content/PersistAsset.h"
#include "menu/MenuBox.h"
#include "persist/Save.h"
#include "scenario/GString.h"
#include "scene/GameContext.h"
#include "tests/interp/InterpWorld.h"
#include "tests/scene/AssetWorld.h"

namespace {

class GameContextDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Two worlds alive at once would share one system data and one character table: the second's
// would end the first's under the first's scene objects. The second stops the process instead.
TEST_F(GameContextDeathTest, ASecondLiveContextStopsTheProcessWithAMessage) {
  const char* message = "a second game context while one is live";
  EXPECT_DEATH(
      {
        GameContext first;
        GameContext second;
      },
      message);
  EXPECT_DEATH(
      {
        InterpWorld game;
        AssetWorld title;
      },
      message);
  // Below the context, the owners of the instances refuse a second one the same way.
  EXPECT_DEATH(
      {
        Save::Owner first;
        Save::Owner second;
      },
      "a second owner of the system data");
  EXPECT_DEATH(
      {
        GString::Owner first;
        GString::Owner second;
      },
      "a second owner of the character table");
}

TEST_F(GameContextDeathTest, TheInstancesAreNoneOutsideAContext) {
  EXPECT_DEATH(GameContext::Live(), "no live game context");
  EXPECT_DEATH(GString::GetInstance(), "the character table used without a live game context");
  EXPECT_DEATH(Save::Create(*plat::KeyValueStore::inMemory()),
               "Save::Create without a live game context");
}

TEST_F(GameContextDeathTest, TheInstancesEndWithTheirContext) {
  {
    kstest::GameWorld w;
    Save::Create(*w.store).Uid = "first";
    GString::Create("A\t#FF0000\t#00FF00\tAkari\n");
    EXPECT_EQ(&GameContext::Live(), &w.context);
  }
  kstest::GameWorld next;
  EXPECT_TRUE(GString::GetInstance().Chars.empty());
  EXPECT_DEATH(Save::Instance(), "Save::Instance called before Save::Create");
}

TEST(GameContext, TheLayersReadItsSettingsWhileItLives) {
  const std::string server = PersistAsset::WebAssetPath, web = MenuBox::WebUrl,
                    data = PersistAsset::PersistentDataPath, pictures = Save::PicturesFolder;
  const long stall = PersistAsset::ListStallSeconds;
  {
    GameContext context({.serverUrl = "http://content.example/",
                         .webUrl = "http://pages.example/",
                         .dataPath = "/data",
                         .slotPicturesPath = "/data/slots",
                         .listStallSeconds = 2});
    EXPECT_EQ(PersistAsset::WebAssetPath, "http://content.example/");
    EXPECT_EQ(MenuBox::WebUrl, "http://pages.example/");
    EXPECT_EQ(PersistAsset::PersistentDataPath, "/data");
    EXPECT_EQ(Save::PicturesFolder, "/data/slots");
    EXPECT_EQ(PersistAsset::ListStallSeconds, 2);
    EXPECT_EQ(PersistAsset::ListDeadlineSeconds, 30);
    context.SetSettings({.serverUrl = "http://other.example/"});
    EXPECT_EQ(PersistAsset::WebAssetPath, "http://other.example/");
    EXPECT_EQ(context.settings().serverUrl, "http://other.example/");
  }
  // A context without settings of its own reads what the layers hold.
  EXPECT_EQ(GameContext().settings().serverUrl, server);
  EXPECT_EQ(PersistAsset::WebAssetPath, server);
  EXPECT_EQ(MenuBox::WebUrl, web);
  EXPECT_EQ(PersistAsset::PersistentDataPath, data);
  EXPECT_EQ(Save::PicturesFolder, pictures);
  EXPECT_EQ(PersistAsset::ListStallSeconds, stall);
}

}  // namespace
