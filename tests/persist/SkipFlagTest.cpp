// Read-line flags: the line-number file, look-up, marking order, the stored string form.
#include <gtest/gtest.h>

#include <random>

#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "scene/GameContext.h"

namespace {

const char kSmall[] = "0\n5\n9\n9999\n";

class SkipFlagTest : public ::testing::Test {
 protected:
  GameContext context;
  std::unique_ptr<plat::KeyValueStore> store = plat::KeyValueStore::inMemory();
  Save* save = &Save::Create(*store);

  // The three flag sets of a game whose files all list the lines of `lnum`.
  void useFiles(const char* lnum) {
    save->Skip.assign(3, SkipFlag::FromText(lnum, "scn_lnum"));
    save->SkipInit();
  }
};

SkipFlag WithFlags(std::initializer_list<bool> flags) {
  SkipFlag set;
  set.Flag = flags;
  return set;
}

TEST_F(SkipFlagTest, BuildsListAndBlockIndex) {
  SkipFlag set = SkipFlag::FromText(kSmall, "scn1_lnum");
  EXPECT_EQ(set.Lnum, (std::vector<int>{0, 5, 9, 9999, 0}));
  EXPECT_EQ(set.Flag.size(), 5u);
  EXPECT_EQ(set.Ldic.size(), 99u);
  EXPECT_EQ(set.Ldic[0], 0);
  EXPECT_EQ(set.ToString().size(), 2u);

  SkipFlag blocks = SkipFlag::FromText("0\n150\n160\n\n420\n9000\n", "scn2_lnum");
  EXPECT_EQ(blocks.Ldic[1], 1);
  EXPECT_EQ(blocks.Ldic[4], 4);
  EXPECT_EQ(blocks.Lnum[3], 0);  // an empty line
  EXPECT_EQ(save->FindLnum(blocks, 430), 4);
}

TEST_F(SkipFlagTest, FindLnumFindsTheLineOrTheNearestBefore) {
  SkipFlag set = SkipFlag::FromText(kSmall, "scn1_lnum");
  const std::pair<int, int> cases[] = {{9, 2}, {7, 1}, {0, 0}, {500, 2}, {5, 1}, {9998, -1}};
  for (auto [ln, position] : cases) EXPECT_EQ(save->FindLnum(set, ln), position) << ln;
  // Beyond the block index, or on a set without entries, nothing is read out of range.
  EXPECT_EQ(save->FindLnum(set, 9999), -1);
  EXPECT_EQ(save->FindLnum(set, -3), -1);
  EXPECT_EQ(save->FindLnum(SkipFlag(), 5), -1);
}

// The look-up as the line-number format defines it: a scan from the block index entry.
int ScanFromBlockIndex(const SkipFlag& set, int ln) {
  if (ln < 0 || ln / 100 >= static_cast<int>(set.Ldic.size())) return -1;
  for (int i = set.Ldic[ln / 100]; i < static_cast<int>(set.Lnum.size()); ++i) {
    if (set.Lnum[i] == ln) return i;
    if (set.Lnum[i] > ln) return i - 1;
  }
  return -1;
}

TEST_F(SkipFlagTest, SortedAndUnsortedFilesAnswerAsTheScanDoes) {
  // Ascending files with gaps, empty blocks, repeated numbers, a leading empty line and numbers
  // beyond the block index before the end marker; and files out of order.
  std::mt19937 rng(3);
  std::vector<std::pair<std::string, bool>> files = {
      {"0\n\n5\n5\n9\n250\n9000\n", true},
      {"0\n150\n160\n\n420\n9000\n", false},  // an empty line in the middle reads as 0
      {"0\n50\n20\n700\n9500\n", false},
      {"0\n9000\n8000\n12000\n", false},
  };
  for (int f = 0; f < 20; ++f) {
    std::string text = "0\n";
    for (int ln = 1; ln < 11000; ln += 1 + static_cast<int>(rng() % (f % 2 ? 400 : 12)))
      text += std::to_string(ln) + "\n" + (rng() % 9 == 0 ? std::to_string(ln) + "\n" : "");
    files.emplace_back(text + "19000\n", true);
  }
  for (const auto& [text, sorted] : files) {
    const SkipFlag set = SkipFlag::FromText(text, "scn_lnum");
    ASSERT_FALSE(set.Lnum.empty()) << text;
    EXPECT_EQ(set.Sorted(), sorted) << text;
    const int last = 100 * static_cast<int>(set.Ldic.size()) + 1;
    for (int ln = -2; ln <= last; ++ln)
      ASSERT_EQ(save->FindLnum(set, ln), ScanFromBlockIndex(set, ln)) << text << " line " << ln;
  }
}

TEST_F(SkipFlagTest, AListedLineIsMarkedWhenTheNextListedLineIsReached) {
  useFiles(kSmall);
  save->ChangeSeason(1);
  auto& flags = save->Skip[1].Flag;
  for (int ln = 3; ln <= 4; ++ln) EXPECT_FALSE(save->IsSkipSet(ln));
  EXPECT_EQ(flags, (std::vector<bool>{false, false, false, false, false}));
  save->IsSkipSet(5);
  EXPECT_EQ(flags, (std::vector<bool>{true, false, false, false, false}));  // the leading 0 entry
  for (int ln = 6; ln <= 8; ++ln) save->IsSkipSet(ln);
  EXPECT_FALSE(save->IsSkip(9));
  save->IsSkipSet(9);
  EXPECT_EQ(flags, (std::vector<bool>{true, true, false, false, false}));  // line 5, not yet 9
  EXPECT_TRUE(save->IsSkip(7));
  EXPECT_EQ(save->IsSkip(0), save->IsSkip(1));
  EXPECT_EQ(save->Skip[0].ToString(), "00");  // other files untouched
}

TEST_F(SkipFlagTest, StringForm) {
  EXPECT_EQ(WithFlags({true, false, true, true, false}).ToString(), "B0");
  EXPECT_EQ(WithFlags({true, true, true, true}).ToString(), "F");
  EXPECT_EQ(WithFlags({}).ToString(), "");

  SkipFlag set = WithFlags({false, false, false, false, false});
  set.StringTo("B");  // shorter than a quarter of five flags: nothing changes
  EXPECT_EQ(set.ToString(), "00");
  set.StringTo("b0FFFF");  // extra characters ignored
  EXPECT_EQ(set.Flag, (std::vector<bool>{true, false, true, true, false}));
}

TEST_F(SkipFlagTest, ANonHexRecordLeavesTheFileUnreadWithOneWarning) {
  int warnings = 0;
  plat::setLogObserver([&](plat::LogLevel level, std::string_view) {
    warnings += level == plat::LogLevel::Warning;
  });
  store->set("KPW_Skip", "F0#Z0#80");
  useFiles(kSmall);
  plat::setLogObserver(nullptr);
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(save->Skip[0].ToString(), "F0");
  EXPECT_EQ(save->Skip[1].ToString(), "00");
  EXPECT_EQ(save->Skip[2].ToString(), "80");
}

TEST_F(SkipFlagTest, FlagsSurviveDataSaveAndSkipInit) {
  useFiles(kSmall);
  save->ChangeSeason(0);
  for (int ln : {5, 9, 9}) save->IsSkipSet(ln);  // marks 0, then 5, then 9
  save->DataSave();
  EXPECT_EQ(store->get("KPW_Skip"), "E0#00#00");

  save = &Save::Create(*store);
  useFiles(kSmall);
  EXPECT_TRUE(save->IsSkip(6));
  store->set("KPW_Skip", "00#00");  // fewer than three fields: ignored as a whole
  save->SkipInit();
  EXPECT_TRUE(save->IsSkip(6));
}

TEST_F(SkipFlagTest, SkipSaveBeforeAnyScenarioStoresNothing) {
  store->set("KPW_Skip", "kept");
  save->SkipSave();
  EXPECT_EQ(store->get("KPW_Skip"), "kept");
  EXPECT_FALSE(save->IsSkipSet(5));
  EXPECT_FALSE(save->IsSkip(5));
}

TEST_F(SkipFlagTest, ClearSkipDataLeavesTheAfterword) {
  store->set("KPW_Skip", "F0#F0#F0");
  useFiles(kSmall);
  save->ClearSkipData();
  EXPECT_EQ(save->Skip[0].ToString() + save->Skip[1].ToString() + save->Skip[2].ToString(),
            "0000F0");
}

TEST_F(SkipFlagTest, AMalformedLineNumberFileAnswersFalseEverywhere) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "scn_lnum:1:"},
      {"0\n5\n9999", "scn_lnum:3:"},     // no final line break
      {"1\n5\n9999\n", "scn_lnum:1:"},   // no leading 0
      {"0\n5\n900\n", "scn_lnum:3:"},    // no end marker
      {"0\n5x\n9999\n", "scn_lnum:2:"},  // not a number
      {"0\n-5\n9999\n", "scn_lnum:2:"},
      {"0\n5\n9999\n\n", "scn_lnum:4:"},  // an empty entry where the end marker belongs
  };
  for (auto [text, where] : cases) {
    std::string message;
    plat::setLogObserver([&](plat::LogLevel, std::string_view m) { message = m; });
    SkipFlag set = SkipFlag::FromText(text, "scn_lnum");
    plat::setLogObserver(nullptr);
    EXPECT_TRUE(set.Flag.empty()) << text;
    EXPECT_TRUE(message.starts_with(where)) << text << " → " << message;
    save->Skip.assign(3, set);
    save->ChangeSeason(0);
    EXPECT_FALSE(save->IsSkipSet(5));
    EXPECT_FALSE(save->IsSkip(5));
    EXPECT_EQ(set.ToString(), "");
  }
}

TEST_F(SkipFlagTest, CrLfLineEndsReadAsLineFeeds) {
  SkipFlag set = SkipFlag::FromText("0\r\n5\r\n9\r\n9999\r\n", "scn1_lnum");
  EXPECT_EQ(set.Lnum, (std::vector<int>{0, 5, 9, 9999, 0}));
  EXPECT_EQ(set.Ldic.size(), 99u);
  // A CR that ends no line is named as what it is, not as a bad number.
  std::string message;
  plat::setLogObserver([&](plat::LogLevel, std::string_view m) { message = m; });
  EXPECT_TRUE(SkipFlag::FromText("0\r5\r9999\r", "scn1_lnum").Flag.empty());
  plat::setLogObserver(nullptr);
  EXPECT_TRUE(message.starts_with("scn1_lnum:1: a carriage return without a line feed")) << message;
}

// A line-number file that cannot be read must not wipe the flags stored for it in earlier runs:
// its field goes back into the record unchanged, while the other files store their own flags.
TEST_F(SkipFlagTest, AnUnreadableLineNumberFileKeepsItsStoredField) {
  const std::pair<std::optional<std::string>, const char*> cases[] = {
      {std::nullopt, "missing line-number file"},
      {"0\n5\n900\n", "scn2_lnum:3: the last number is not an end marker"},
      {"", "scn2_lnum:1: the file is empty"},
  };
  for (const auto& [file2, why] : cases) {
    auto kv = plat::KeyValueStore::inMemory();
    kv->set("KPW_Skip", "F0#F0#F0");
    std::string errors;
    plat::setLogObserver(
        [&](plat::LogLevel, std::string_view m) { errors += std::string(m) + "\n"; });
    Save& s = Save::Create(*kv, [&](const std::string& name) -> std::optional<std::string> {
      if (name.ends_with("scn2_lnum")) return file2;
      return kSmall;
    });
    s.SkipInit();
    plat::setLogObserver(nullptr);
    EXPECT_NE(errors.find(why), std::string::npos) << errors;
    s.ChangeSeason(0);
    s.Skip[0].Clear();
    s.DataSave();
    EXPECT_EQ(kv->get("KPW_Skip"), "00#F0#F0") << why;
    s.ChangeSeason(1);
    EXPECT_FALSE(s.IsSkip(5));  // unknown lines count as unread meanwhile
    s.SkipInit();               // reading a scenario file again reloads the kept field too
    s.DataSave();
    EXPECT_EQ(kv->get("KPW_Skip"), "00#F0#F0") << why;
    // Clearing the read flags is the one thing that drops a kept field.
    s.ClearSkipData();
    s.DataSave();
    EXPECT_EQ(kv->get("KPW_Skip"), "00##F0") << why;
  }
}

TEST_F(SkipFlagTest, ASeasonOutsideTheThreeFilesAnswersFalse) {
  useFiles(kSmall);
  save->sv.Season = 7;  // from a damaged slot record
  EXPECT_FALSE(save->IsSkipSet(5));
  EXPECT_FALSE(save->IsSkip(5));
}

}  // namespace
