// Golden bytes of the stored records: a change to the keystream constants or to the field layout
// makes every record written by an earlier version unreadable, so these strings must not change.
#include <gtest/gtest.h>

#include <chrono>

#include "persist/Records.h"
#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "scene/GameContext.h"

namespace {

// Unix time in 100-nanosecond units plus a fixed offset, the same scale in which a slot record
// stores its time of writing.
std::int64_t NowTicks() {
  using namespace std::chrono;
  return 621355968000000000LL +
         duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

TEST(GoldenRecords, SystemRecord) {
  // Empty fields aside, a system record is uid, variables and flags, joined by '#'. Each number
  // field has 15 hexadecimal digits, three for each of the five values.
  const std::string golden = "player-1#4CF0D41BD6E0F52#5542C85455D8734";
  GameContext context;
  auto store = plat::KeyValueStore::inMemory();
  Save& save = Save::Create(*store);
  ASSERT_TRUE(save.SetUid("player-1"));
  save.SysVar = {2, 4, 0, 0, -1};
  save.SysFlg = {1, 0, 0, 0, 1};
  save.DataSave();
  EXPECT_EQ(store->get("KPW_System"), golden);

  // The golden string is also read from a second store, so a change made to writer and reader
  // alike still fails here.
  auto old = plat::KeyValueStore::inMemory();
  old->set("KPW_System", golden);
  Save& reread = Save::Create(*old);
  EXPECT_EQ(reread.Uid, "player-1");
  EXPECT_EQ(reread.SysVar, (std::array<int, 5>{2, 4, 0, 0, -1}));
  EXPECT_EQ(reread.SysFlg, (std::array<int, 5>{1, 0, 0, 0, 1}));
}

TEST(GoldenRecords, SlotRecord) {
  const std::string golden =
      "1#42#はじまりの朝#3,room,sky,2,1#,A,,B,,#,smile,,calm,,#10000000000000000001#000004FFD" +
      std::string(48, '0') + "7FF##";
  GameContext context;
  auto store = plat::KeyValueStore::inMemory();
  Save& save = Save::Create(*store);
  SvUnit& sv = save.sv;
  sv.Season = 1;
  sv.Ln = 42;
  sv.SaveName = "はじまりの朝";
  sv.Bg = {3, "room", "sky", 2, 1};
  sv.SetFace(1, "A");
  sv.SetFlook(1, "smile");
  sv.SetFace(3, "B");
  sv.SetFlook(3, "calm");
  sv.Flags[0] = 1;
  // A flag is stored as one digit, 0 or 1, so this 7 ends the flag field of the golden string as
  // 1.
  sv.Flags[19] = 7;
  sv.Parms = {0, 4, -3};
  sv.Parms[19] = 2047;
  // The time of writing differs on each run, so it is left out of the golden string and only
  // bounded by the clock read before and after the save.
  const std::int64_t before = NowTicks();
  sv.DataSave(4);
  const std::int64_t after = NowTicks();
  const std::string stored = store->get("KPW_num4");
  ASSERT_TRUE(stored.starts_with(golden)) << stored;
  auto ticks = records::ParseInt64(std::string_view(stored).substr(golden.size()));
  ASSERT_TRUE(ticks) << stored;
  EXPECT_GE(*ticks, before);
  EXPECT_LE(*ticks, after);

  // A fixed time is appended because a record without its last field would be refused. Only the
  // golden part is compared afterwards, since SaveString writes a time of its own.
  SvUnit reread(save);
  EXPECT_EQ(reread.LoadString(golden + "638712345678900000"), "はじまりの朝");
  EXPECT_EQ(reread.DateTime, 638712345678900000);
  EXPECT_EQ(reread.SaveString().substr(0, golden.size()), golden);
}

}  // namespace
