// The slots' pictures beside the store: written with the record, removed with it, and never left
// showing another state of the slot by a save cut off anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "StoreLock.h"
#include "persist/Save.h"
#include "platform/Files.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "scene/GameContext.h"
#include "tests/platform/TestWorld.h"

namespace {

namespace fs = std::filesystem;

struct PictureRig {
  kstest::TempFolder data;
  GameContext context{{.slotPicturesPath = (data.path / "slots").string()}};
  std::unique_ptr<plat::KeyValueStore>& store = context.store;
  Save* save = nullptr;

  PictureRig() { Restart(); }
  /// A new process over the same data folder.
  void Restart() {
    save = nullptr;
    store = plat::KeyValueStore::open((data.path / "store.db").string());
    save = &Save::Create(*store);
  }
  void SaveAs(int num, const std::string& name, const std::optional<std::string>& picture) {
    save->sv.SaveName = name;
    save->sv.DataSave(num, std::nullopt, picture);
  }
  std::string Picture(int num) const { return save->Pictures.Load(num).value_or("none"); }
  fs::path File(int num) const { return data.path / "slots" / (std::to_string(num) + ".png"); }
};

TEST(SlotPictures, ASaveWritesItsPictureAndEmptyingTheSlotRemovesIt) {
  PictureRig rig;
  rig.SaveAs(3, "朝", "first");
  EXPECT_EQ(rig.Picture(3), "first");
  EXPECT_TRUE(fs::exists(rig.File(3)));
  EXPECT_FALSE(fs::exists(rig.File(3).string() + ".new"));
  rig.SaveAs(3, "昼", "second");
  EXPECT_EQ(rig.Picture(3), "second");
  rig.SaveAs(3, "夜", std::nullopt);  // nothing drawn: no picture, and not the old one
  EXPECT_EQ(rig.Picture(3), "none");

  rig.SaveAs(3, "朝", "third");
  rig.save->UnitsDt[3].Del(3);
  EXPECT_FALSE(fs::exists(rig.File(3)));
  // Every slot emptied at once, as a change of language does.
  rig.SaveAs(0, "a", "a");
  rig.SaveAs(9, "b", "b");
  rig.save->DelAllSaveData();
  rig.store->commit();
  EXPECT_FALSE(fs::exists(rig.File(0)) || fs::exists(rig.File(9)));
  rig.Restart();
  EXPECT_EQ(rig.save->UnitsDt[9].SaveName, "");
}

TEST(SlotPictures, ASaveCutOffAnywhereLeavesTheSlotWithItsOwnPictureOrNone) {
  // The steps of a save, cut off after each one: the next start finds the record and the
  // picture of one state of the slot, or the record without a picture.
  for (int cut = 0; cut < 3; ++cut) {
    PictureRig rig;
    rig.SaveAs(2, "old", "old picture");
    rig.save->sv.SaveName = "new";
    rig.save->Pictures.Stage(2, std::string("new picture"));
    if (cut >= 1) {
      rig.store->set(SvUnit::Key(2), rig.save->sv.SaveString());
      ASSERT_TRUE(rig.store->commit());
    }
    if (cut >= 2) rig.save->Pictures.Publish(2);
    rig.store->discard();
    rig.Restart();
    const std::string name = rig.save->UnitsDt[2].SaveName;
    const std::string picture = rig.Picture(2);
    EXPECT_EQ(name, cut == 0 ? "old" : "new") << "cut " << cut;
    EXPECT_EQ(picture, cut == 2 ? "new picture" : "none") << "cut " << cut;
    EXPECT_FALSE(fs::exists(rig.File(2).string() + ".new")) << "cut " << cut;
  }
}

TEST(SlotPictures, ASaveWhoseCommitFailsKeepsNoPicture) {
  PictureRig rig;
  rig.SaveAs(4, "old", "old picture");
  {
    StoreLock lock((rig.data.path / "store.db").string());
    ASSERT_TRUE(lock.locked());
    plat::setLogObserver([](plat::LogLevel, std::string_view) {});
    rig.SaveAs(4, "new", "new picture");
    plat::setLogObserver(nullptr);
  }
  EXPECT_EQ(rig.Picture(4), "none");
  EXPECT_FALSE(fs::exists(rig.File(4).string() + ".new"));
  rig.store->discard();
  rig.Restart();
  EXPECT_EQ(rig.save->UnitsDt[4].SaveName, "old");
  EXPECT_EQ(rig.Picture(4), "none");
}

}  // namespace
