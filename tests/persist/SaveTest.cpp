// System data: the system record and its keystream, the 3-digit code, hand-over values.
#include <gtest/gtest.h>

#include <regex>

#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "scene/GameContext.h"

namespace {

// The store lives as long as the test while fresh() replaces the Save, so a second fresh() acts as
// a restart. A reference from an earlier call must not be used after it.
class SaveTest : public ::testing::Test {
 protected:
  GameContext context;
  std::unique_ptr<plat::KeyValueStore> store = plat::KeyValueStore::inMemory();
  Save& fresh() { return Save::Create(*store); }
};

TEST_F(SaveTest, FirstRunHasDefaultsAndWritesARecordStartingWithHash) {
  Save& save = fresh();
  EXPECT_FALSE(save.DataLoad());
  EXPECT_EQ(save.Uid, "");
  EXPECT_EQ(save.ExecScn, -1);
  for (auto& slot : save.UnitsDt) EXPECT_EQ(slot.SaveName, "");
  save.DataSave();
  // The uid is empty, so nothing stands before the first '#'. Five values of three digits give the
  // 15 digits of each field.
  EXPECT_TRUE(std::regex_match(store->get("KPW_System"), std::regex("#[0-9A-F]{15}#[0-9A-F]{15}")))
      << store->get("KPW_System");
}

TEST_F(SaveTest, SystemNumbersSurviveAStoreRoundTrip) {
  struct Case {
    std::array<int, 5> vars, flags, expectedVars;
  };
  // 5000 is 0x1388; its low 12 bits are 0x388, which is 904. Being below 2048, it reads back as a
  // positive number.
  const Case cases[] = {
      {{2, 4, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 4, 0, 0, 0}},
      {{-5, 2047, -2048, 1, 3}, {0, 0, 0, 0, 1}, {-5, 2047, -2048, 1, 3}},
      {{5000, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {904, 0, 0, 0, 0}},  // Only the low 12 bits are kept.
  };
  for (const auto& c : cases) {
    Save& save = fresh();
    save.SysVar = c.vars;
    save.SysFlg = c.flags;
    ASSERT_TRUE(save.SetUid("player-1"));
    save.DataSave();
    // Create reads the system record itself, so the values can be checked without calling
    // DataLoad.
    Save& again = fresh();
    EXPECT_EQ(again.Uid, "player-1");
    EXPECT_EQ(again.SysVar, c.expectedVars);
    EXPECT_EQ(again.SysFlg, c.flags);
  }
}

TEST_F(SaveTest, TheKeystreamHidesTheNumbers) {
  Save& save = fresh();
  save.DataSave();
  // All-zero numbers must not be stored as zeros.
  EXPECT_NE(store->get("KPW_System"), "#000000000000000#000000000000000");
}

// Three hexadecimal digits hold a 12-bit two's complement number. 4660 is 0x1234 and loses its top
// digit; 2048 and -2048 share the code 800, which reads back as -2048. Only -2048 to 2047 survive
// the round trip, and the loop tries each of them.
TEST_F(SaveTest, ThreeDigitCode) {
  const std::pair<int, const char*> cases[] = {{5, "005"},    {-1, "FFF"},   {4660, "234"},
                                               {2047, "7FF"}, {2048, "800"}, {-2048, "800"}};
  for (auto [v, code] : cases) EXPECT_EQ(Save::IntToX3(v), code) << v;
  EXPECT_EQ(Save::X3ToInt("7FF"), 2047);
  EXPECT_EQ(Save::X3ToInt("800"), -2048);
  EXPECT_EQ(Save::X3ToInt("FFF"), -1);
  for (int v = -2048; v <= 2047; ++v) ASSERT_EQ(Save::X3ToInt(Save::IntToX3(v)), v);
}

TEST_F(SaveTest, AMalformedSystemRecordIsIgnoredWhole) {
  const std::string good = [&] {
    Save& s = fresh();
    s.SysVar = {3, 1, 0, 0, 0};
    s.DataSave();
    return store->get("KPW_System");
  }();
  // The uid is empty here, so dropping one character removes the leading '#'. What is left has
  // variables at 0 to 14, '#' at 15 and flags at 16 to 30, the positions the cuts below rely on.
  const std::string numbers = good.substr(1);  // "vars#flags"
  const std::string bad[] = {
      "uid#" + numbers.substr(0, 15),                                 // two fields
      "uid#" + numbers + "#extra",                                    // four fields
      "uid#" + numbers.substr(0, 14) + "#" + numbers.substr(16),      // short variable field
      "uid#" + numbers.substr(0, 15) + "#" + numbers.substr(16, 14),  // short flag field
      "uid#G" + numbers.substr(1),                                    // not hexadecimal
  };
  // Each bad record carries the uid "uid", so a loader that applied fields one at a time before
  // finding the error would show up in the first check.
  for (const auto& record : bad) {
    store->set("KPW_System", record);
    Save& save = fresh();
    EXPECT_EQ(save.Uid, "") << record;
    EXPECT_EQ(save.SysVar, (std::array<int, 5>{})) << record;
    EXPECT_EQ(save.SysFlg, (std::array<int, 5>{})) << record;
  }
}

// '#' separates the fields, so a uid containing it would give the record a fourth field and make
// it unreadable. The refusal leaves Uid as it was, and the following save still loads.
TEST_F(SaveTest, AUidWithHashIsRefused) {
  Save& save = fresh();
  EXPECT_FALSE(save.SetUid("a#b"));
  EXPECT_EQ(save.Uid, "");
  save.SysVar[1] = 4;
  save.DataSave();
  EXPECT_EQ(fresh().SysVar[1], 4);
}

// DataSave also writes the read-line flags. No flag sets are loaded yet, so writing them would
// replace the stored flags with nothing.
TEST_F(SaveTest, DataSaveBeforeAnyScenarioLeavesTheReadLineRecord) {
  store->set("KPW_Skip", "F#F#F");
  fresh().DataSave();
  EXPECT_EQ(store->get("KPW_Skip"), "F#F#F");
}

TEST_F(SaveTest, ChangeSeasonResetsLineAndLastSkipLine) {
  Save& save = fresh();
  save.sv.Ln = 77;
  save.LastSkipLnum = 40;
  save.ChangeSeason(2);
  EXPECT_EQ(save.sv.Season, 2);
  EXPECT_EQ(save.sv.Ln, 0);
  EXPECT_EQ(save.LastSkipLnum, 0);
}

TEST_F(SaveTest, DelAllSaveDataEmptiesLockedSlotsToo) {
  Save& save = fresh();
  save.sv.SaveName = "Chapter";
  for (int n = 0; n < Save::UnitLength; ++n) save.sv.DataSave(n);
  save.UnitsDt[4].Lock(4);
  // Without this check the test could pass on a slot that was never locked.
  ASSERT_TRUE(save.UnitsDt[4].IsLocked());
  save.DelAllSaveData();
  for (int n = 0; n < Save::UnitLength; ++n) EXPECT_EQ(save.UnitsDt[n].SaveName, "") << n;
  store->commit();
  // The first loop sees only the slots in memory; loading them anew shows that the stored records
  // were emptied too.
  Save& again = fresh();  // (replaces `save`)
  for (int n = 0; n < Save::UnitLength; ++n) EXPECT_EQ(again.UnitsDt[n].SaveName, "") << n;
}

TEST_F(SaveTest, CreatingSaveSwitchesTheDiagnosticLogOff) {
  // Switched on first, because an earlier Create in the same process would already have left it
  // off and the check would prove nothing.
  plat::setDiagnosticLogEnabled(true);
  fresh();
  EXPECT_FALSE(plat::diagnosticLogEnabled());
}

}  // namespace
