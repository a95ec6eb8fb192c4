// Save slots: the slot record, the saved line rule, lock and delete, local save times.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "persist/Records.h"
#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "scene/GameContext.h"

namespace {

// Twenty flags take one digit each and twenty parameters three digits each; LoadString refuses a
// field of another length.
const std::string kZeros20(20, '0');
const std::string kZeros60(60, '0');

// Everything of a slot record but its time of writing (field 9).
std::string WithoutTime(const std::string& record) { return record.substr(0, record.rfind('#')); }

// Each test works on a Save over an in-memory store. References to sv or to a slot belong to the
// current Save and must be taken again through the pointer after restart().
class SvUnitTest : public ::testing::Test {
 protected:
  GameContext context;
  std::unique_ptr<plat::KeyValueStore> store = plat::KeyValueStore::inMemory();
  Save* save = &Save::Create(*store);

  // Only what reached the store comes back, so values changed in memory alone are lost here.
  void restart() { save = &Save::Create(*store); }
};

TEST_F(SvUnitTest, AFreshRecordHasTheEmptyShape) {
  SvUnit unit(*save);
  std::string s = unit.SaveString();
  // The face and look lists start with six empty entries, hence five commas each.
  EXPECT_EQ(WithoutTime(s), "0#0##0,,,0,0#,,,,,#,,,,,#" + kZeros20 + "#" + kZeros60 + "#");
  auto ticks = records::ParseInt64(s.substr(s.rfind('#') + 1));
  ASSERT_TRUE(ticks);
  std::int64_t nowTicks = 621355968000000000LL + std::int64_t(std::time(nullptr)) * 10000000LL;
  // Near this size a double is exact to about a hundred ticks, far finer than the tolerance of
  // 50,000,000.
  EXPECT_NEAR(double(*ticks), double(nowTicks), 5e7);  // Within five seconds.
}

TEST_F(SvUnitTest, AFullRecordRoundTrips) {
  SvUnit& sv = save->sv;
  sv.Season = 1;
  sv.Ln = 123;
  sv.SaveName = "第二話";
  sv.Bg = {2, "room1", "sky", 3, -1};
  sv.SetFace(3, "A");
  sv.SetFlook(3, "A2");
  // Any nonzero flag is written as 1, so the 7 comes back as 1 below.
  sv.Flags[5] = 7;
  sv.Parms[2] = -3;
  std::string s = sv.SaveString();
  auto fields = records::Split(s, '#');
  ASSERT_EQ(fields.size(), 10u);
  EXPECT_EQ(fields[3], "2,room1,sky,3,-1");
  EXPECT_EQ(fields[4], ",,,A,,");
  EXPECT_EQ(fields[6], "00000100000000000000");
  // Parameter 2 starts at digit 2 * 3 = 6, and -3 in 12 bits is FFD.
  EXPECT_EQ(fields[7].substr(6, 3), "FFD");
  EXPECT_EQ(fields[8], "");

  SvUnit back(*save);
  EXPECT_EQ(back.LoadString(s), "第二話");
  EXPECT_EQ(back.Season, 1);
  EXPECT_EQ(back.Ln, 123);
  EXPECT_EQ(back.Bg.ToStr(), "2,room1,sky,3,-1");
  EXPECT_EQ(back.Face, sv.Face);
  EXPECT_EQ(back.Flook, sv.Flook);
  EXPECT_EQ(back.Flags[5], 1);
  EXPECT_EQ(back.Parms[2], -3);
  EXPECT_EQ(std::to_string(back.DateTime), std::string(fields[9]));
}

// A SavePoint replaces the line and the parameters in what is saved, both in the slot and in the
// store. The other fields come from sv, which itself stays unchanged.
TEST_F(SvUnitTest, SavingDuringPlayStoresThePointPlayNames) {
  save->sv.SaveName = "Scene";
  save->sv.Ln = 58;
  save->sv.Parms[4] = 9;
  SvUnit::SavePoint at{56, {}};
  at.Parms[4] = 2;
  save->sv.DataSave(3, at);
  EXPECT_EQ(save->sv.Ln, 58);  // the game goes on unchanged
  EXPECT_EQ(save->sv.Parms[4], 9);
  EXPECT_EQ(save->UnitsDt[3].Ln, 56);
  EXPECT_EQ(save->UnitsDt[3].Parms[4], 2);
  std::string record = store->get("KPW_num3");
  // SaveString puts in the current time, so the time is left out here and the stored one is
  // compared with the slot's DateTime on its own.
  EXPECT_EQ(WithoutTime(record), WithoutTime(save->UnitsDt[3].SaveString()));
  EXPECT_EQ(record.substr(record.rfind('#') + 1), std::to_string(save->UnitsDt[3].DateTime));

  save->sv.DataSave(3);  // Outside play the record is stored as it is.
  EXPECT_EQ(save->UnitsDt[3].Ln, 58);
  EXPECT_EQ(save->UnitsDt[3].Parms[4], 9);
}

TEST_F(SvUnitTest, ASavedSlotIsCommittedAndLoadsAtTheNextStart) {
  save->sv.SaveName = "Kept";
  save->sv.DataSave(9);
  restart();
  EXPECT_EQ(save->UnitsDt[9].SaveName, "Kept");
  EXPECT_EQ(save->UnitsDt[8].SaveName, "");
}

// Lock answers 0 for an empty slot and stores nothing, 23 when it locks a full one and 24 when it
// unlocks it.
TEST_F(SvUnitTest, LockTogglesAFullSlotAndReturnsTheMenuPage) {
  SvUnit& slot = save->UnitsDt[2];
  EXPECT_EQ(slot.Lock(2), 0);
  EXPECT_EQ(store->get("KPW_num2"), "");

  save->sv.SaveName = "Scene";
  save->sv.DataSave(2);
  // An impossible old time tells the two apart: Lock leaves it alone in memory but writes the
  // record with the current time, which appears after the restart.
  slot.DateTime = 1;  // saved long ago
  EXPECT_EQ(slot.Lock(2), 23);
  EXPECT_TRUE(slot.IsLocked());
  EXPECT_EQ(slot.DateTime, 1);  // until the next start it shows the time of saving
  restart();
  EXPECT_TRUE(save->UnitsDt[2].IsLocked());
  EXPECT_GT(save->UnitsDt[2].DateTime, 621355968000000000LL);  // then the time of locking
  EXPECT_EQ(save->UnitsDt[2].Lock(2), 24);
  EXPECT_FALSE(save->UnitsDt[2].IsLocked());
}

TEST_F(SvUnitTest, DelEmptiesALockedSlotButKeepsPlaceAndBackground) {
  save->sv.SaveName = "Scene";
  save->sv.Season = 2;
  save->sv.Ln = 30;
  save->sv.Bg.BgName = "room1";
  save->sv.DataSave(0);
  SvUnit& slot = save->UnitsDt[0];
  slot.Lock(0);
  slot.Del(0);
  EXPECT_FALSE(slot.IsLocked());
  EXPECT_EQ(slot.DateTime, 0);
  EXPECT_EQ(WithoutTime(store->get("KPW_num0")),
            "2#30##0,room1,,0,0#,,,,,#,,,,,#" + kZeros20 + "#" + kZeros60 + "#");
}

TEST_F(SvUnitTest, AMalformedSlotRecordChangesNothing) {
  SvUnit source(*save);
  source.SaveName = "Good";
  const std::string good = source.SaveString();
  // Rebuilds the good record with one field exchanged, so each bad record differs from a loadable
  // one in just that field.
  auto replaceField = [&](int index, const std::string& value) {
    auto fields = records::Split(good, '#');
    std::string out;
    for (int i = 0; i < 10; ++i)
      out += (i ? "#" : "") + (i == index ? value : std::string(fields[i]));
    return out;
  };
  const std::string bad[] = {
      WithoutTime(good),                            // nine fields
      good + "#",                                   // eleven fields
      replaceField(0, "x"),                         // Season not a number
      replaceField(1, "12a"),                       // Ln not a number
      replaceField(3, "x,bg,sky,0,0"),              // background number not a number
      replaceField(6, std::string(19, '0')),        // flags short
      replaceField(7, std::string(59, '0')),        // parameters short
      replaceField(7, "G" + std::string(59, '0')),  // parameter not hexadecimal
      replaceField(9, "soon"),                      // time not a number
  };
  for (const auto& record : bad) {
    SvUnit unit(*save);
    unit.SaveName = "Before";
    unit.Ln = 5;
    EXPECT_EQ(unit.LoadString(record), "") << record;
    EXPECT_EQ(unit.SaveName, "Before") << record;
    EXPECT_EQ(unit.Ln, 5) << record;
  }
  // At start a refused record leaves its slot empty instead of stopping the load.
  store->set("KPW_num1", bad[0]);
  restart();
  EXPECT_EQ(save->UnitsDt[1].SaveName, "");
}

TEST_F(SvUnitTest, OddBackgroundAndFaceFieldsLoadAsTheyCan) {
  SvUnit unit(*save);
  unit.Bg.BgName = "old";
  // The lists may be shorter than six entries. Reading past the end gives an empty string, while
  // SetFace grows the list: setting entry 4 of a list of two makes it five long.
  EXPECT_EQ(unit.LoadString("0#1#Name#1,bg,sky,2#A,B#a#" + kZeros20 + "#" + kZeros60 + "##0"),
            "Name");
  EXPECT_EQ(unit.Bg.BgName, "old");  // four background parts: the old layout stays
  EXPECT_EQ(unit.Face.size(), 2u);
  EXPECT_EQ(unit.FaceAt(1), "B");
  EXPECT_EQ(unit.FaceAt(5), "");
  EXPECT_EQ(unit.FlookAt(3), "");
  unit.SetFace(4, "C");
  EXPECT_EQ(unit.Face.size(), 5u);
  EXPECT_EQ(unit.FaceAt(4), "C");
}

TEST_F(SvUnitTest, SaveTimeShowsInTheLocalTimeZone) {
  const char* oldTz = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string keep = oldTz ? oldTz : "";
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  std::tm utc{};
  utc.tm_year = 2026 - 1900;
  utc.tm_mon = 2;
  utc.tm_mday = 5;
  utc.tm_hour = 14;
  utc.tm_min = 7;
  SvUnit unit(*save);
  // timegm reads the fields as UTC whatever TZ says. 14:07 UTC is 23:07 in Tokyo, nine hours
  // ahead; month 2 counts from zero and is March.
  unit.DateTime = 621355968000000000LL + std::int64_t(timegm(&utc)) * 10000000LL;
  EXPECT_EQ(unit.GetSaveDateTime(), "3/5 23:07");
  // Any tick count a damaged record holds is shown without overflowing on the way.
  for (std::int64_t ticks : {INT64_MIN, INT64_MAX, std::int64_t(0)}) {
    // Taking the epoch offset from INT64_MIN, for example, would not fit in 64 bits.
    unit.DateTime = ticks;
    EXPECT_FALSE(unit.GetSaveDateTime().empty()) << ticks;
  }
  // The time zone belongs to the whole process, so it is put back for later tests; a variable that
  // was unset is removed, not set to an empty string.
  if (oldTz) setenv("TZ", keep.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

}  // namespace
