// Resuming a save slot: the record written through the persist API, the game scene rebuilt.
#include <gtest/gtest.h>

#include "Player.h"
#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "scenario/GString.h"
#include "scene/GameContext.h"
#include "scene/Scripts.h"
#include "tests/common/GameWorld.h"

namespace {

using playtest::Events;
using playtest::TempFolder;

// Slot 3 holds part one at "外はやっぱり気持ちいいね。" (index 17) in the street, two faces up.
constexpr int kSlot = 3;

// Fills the unit of a Save made on `store` and writes it out as slot kSlot. Both tests start from
// this record, so the line, background and faces they expect follow from the values set here and
// have to change with them.
void WriteSlot(plat::KeyValueStore& store) {
  Save& save = Save::Create(store);
  SvUnit& sv = save.sv;
  sv.Season = 0;
  sv.Ln = 17;
  sv.SaveName = "はじまりの朝";
  sv.Bg.Dir = 0;
  sv.Bg.BgName = "street";
  sv.SetFace(1, "A");
  sv.SetFlook(1, "smile");
  sv.SetFace(2, "B");
  sv.SetFlook(2, "calm");
  sv.DataSave(kSlot);
}

TEST(Resume, TheSavedLineComesBackFirst) {
  TempFolder data;
  {
    // The inner block ends the context and then the store before the player binary opens the same
    // folder.
    std::string error;
    auto store = plat::KeyValueStore::openInFolder(data.path, &error);
    ASSERT_TRUE(store) << error;
    GameContext context;
    WriteSlot(*store);
  }
  const auto run = playtest::Play("--scene Game --exec-scn " + std::to_string(kSlot), data.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const auto lines = Events(run, "line");
  ASSERT_EQ(lines.size(), 1u);  // no autoplay: the run waits on the resumed line
  EXPECT_EQ(lines[0]["speaker"], "あかり");
  EXPECT_EQ(lines[0]["text"], "外はやっぱり気持ちいいね。");
}

TEST(Resume, BackgroundFacesAndLineAreRebuilt) {
  kstest::GameWorld w;
  plat::World& world = w.world;
  WriteSlot(*w.store);
  // Does in this process what `--exec-scn 3` does in the test above, so it is set before the Game
  // scene loads.
  Save::Instance().ExecScn = kSlot;
  w.resources.mount(playtest::PackedStory().string());
  w.resources.mount(std::string(KS_TEST_DATA_DIR) + "/../../assets");
  GString table(w.resources);
  ASSERT_TRUE(world.loadSceneNow("Game"));
  // Two frames run even if the world is idle at once, then more until it is idle. The cap of 2000
  // frames, 33.4 s of game time at 0.0167 s each, ends the loop for a world that never settles.
  for (int frame = 0; frame < 2000 && (frame < 2 || !world.idle()); ++frame)
    world.runFrame(0.0167f, w.input);

  EXPECT_EQ(world.find("Bg")->image()->picture, "lumoxImg/bg/street");
  for (const char* face : {"Face1", "Face2"})
    EXPECT_TRUE(world.find(face)->activeInHierarchy()) << face;
  // The slot names faces 1 and 2 only.
  EXPECT_FALSE(world.find("Face4")->activeInHierarchy());
  EXPECT_NE(world.find("Face1")->image()->picture.find("A"), std::string::npos)
      << world.find("Face1")->image()->picture;
  EXPECT_EQ(world.find("Serifu")->text()->text, "外はやっぱり気持ちいいね。");
  EXPECT_TRUE(world.find("NxtBtn")->activeInHierarchy());
}

}  // namespace
