// The scenario engine's reading of scenario files, its line grammar and its line patterns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "scenario/DeCipher.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnLine.h"
#include "scenario/TextCodec.h"
#include "scene/GameContext.h"
#include "tests/common/LogCapture.h"
#include "tools/ScnPacker.h"

namespace {

namespace fs = std::filesystem;

// The fixture gives a ScnEngine a temporary resource directory and an in-memory save, and its
// tests write scenario files there and read them back with ReadScenario. Parts count from 0 and
// files from 1, so part 2 reads scn3_c, and the file number is also the seed of the scrambling. A
// good read replaces the engine's text and resets the save's position, while a failed one must
// leave both as they were. The last test needs no files and checks the line patterns and a wait
// table by themselves.
class ReadScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart; tests within one
    // process share the path, so TearDown has to empty it.
    dir = fs::temp_directory_path() / ("ks_scn_" + std::to_string(::getpid()));
    fs::create_directories(dir / "lumoxImg/scn_jp");
    resources.mount(dir.string());
    engine.UseResources(resources);
    engine.Save = &Save::Create(*store);
  }
  void TearDown() override { fs::remove_all(dir); }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / "lumoxImg/scn_jp" / name, std::ios::binary) << bytes;
  }
  // A failed ASSERT in here leaves only this helper, and the calling test goes on.
  void Pack(int fileNumber, const std::string& text) {
    std::string error;
    auto packed = PackScn(text, fileNumber, error);
    ASSERT_TRUE(packed) << error;
    Write("scn" + std::to_string(fileNumber) + "_c", packed->scnC);
  }

  // Members are destroyed in reverse order, so the engine goes before the resources and the store
  // it was set up with, and the context goes last.
  GameContext context;
  fs::path dir;
  std::unique_ptr<plat::KeyValueStore> store = plat::KeyValueStore::inMemory();
  plat::Resources resources;
  ScnEngine engine;
};

TEST_F(ReadScenarioTest, ReadsWhatPackWroteWithTheFileNumberAsSeed) {
  const std::string part3 = "4\tA\tこんにちは。\n5\t0\n";
  Pack(3, part3);
  // Values that differ from the expected ones, so that the resets checked below can be seen to
  // happen.
  engine.Save->sv.Season = 1;
  engine.Save->sv.Ln = 40;
  engine.Save->LastSkipLnum = 12;
  ASSERT_TRUE(engine.ReadScenario(2));
  // The text is split at line feeds, and the one at the end leaves an empty third entry, which
  // gets a read flag too.
  EXPECT_EQ(engine.text, (std::vector<std::string>{"4\tA\tこんにちは。", "5\t0", ""}));
  EXPECT_EQ(engine.Save->sv.Season, 2);
  EXPECT_EQ(engine.Save->sv.Ln, 0);
  EXPECT_EQ(engine.Save->LastSkipLnum, 0);
  EXPECT_EQ(engine.Save->Skip.size(), 3u);  // The read flags were set up.
}

TEST_F(ReadScenarioTest, AFailedReadKeepsTextAndPutsTheSaveRecordBack) {
  Pack(1, "4\tA\tone\n");
  ASSERT_TRUE(engine.ReadScenario(0));
  // Emptied after the good read, so that a failed read that set up the flags again would show.
  engine.Save->Skip.clear();
  engine.Save->sv.Ln = 7;
  engine.Save->LastSkipLnum = 5;
  Pack(2, "4\tB\ttwo\n");
  Write("scn2_c", "not base64!");                                     // Wrong Base64.
  std::vector<std::uint8_t> corrupt{0, 0, 7, 0x00, 'a', 0xB0, 0x00};  // Reaches before byte 0.
  // Seed 3 for file 3, so that the reader gets exactly these bytes back. Byte 5 of the message is
  // the 0xB0, counted from 0 with the three header bytes.
  DeCipher(3).execInPlace(corrupt);
  Write("scn3_c", Base64Encode(corrupt));
  LogCapture log;
  // Parts 1, 2 and 4 stand for files 2, 3 and 5: wrong Base64, a corrupt stream and a file that
  // was not written.
  for (int part : {1, 2, 4}) {
    EXPECT_FALSE(engine.ReadScenario(part));
    EXPECT_EQ(engine.text, (std::vector<std::string>{"4\tA\tone", ""}));
    EXPECT_EQ(engine.Save->sv.Season, 0);
    EXPECT_EQ(engine.Save->sv.Ln, 7);
    EXPECT_EQ(engine.Save->LastSkipLnum, 5);
    EXPECT_TRUE(engine.Save->Skip.empty());
  }
  EXPECT_EQ(log.errors(),
            (std::vector<std::string>{
                "lumoxImg/scn_jp/scn2_c:1: error: not valid Base64",
                "lumoxImg/scn_jp/scn3_c:1: error: corrupt stream at byte 5: a match reaches "
                "before the first output byte",
                "lumoxImg/scn_jp/scn5_c:1: error: the scenario file is missing"}));
}

TEST_F(ReadScenarioTest, AStreamShortOfItsLengthIsReadWithAWarning) {
  // Header says 8 bytes, tokens give "abc"; scrambled for file number 1.
  std::vector<std::uint8_t> stream{0, 0, 8, 0x02, 'a', 'b', 'c'};
  DeCipher(1).execInPlace(stream);
  Write("scn1_c", Base64Encode(stream));
  LogCapture log;
  ASSERT_TRUE(engine.ReadScenario(0));
  // The explicit length 8 keeps the five zero bytes; without it the string would end after "abc".
  EXPECT_EQ(engine.text, (std::vector<std::string>{std::string("abc\0\0\0\0\0", 8)}));
  ASSERT_EQ(log.count(plat::LogLevel::Warning), 1);
  EXPECT_EQ(log.lines.back().text,
            "lumoxImg/scn_jp/scn1_c:1: warning: the stream ends before the length in its header; "
            "the rest reads as zeros");
}

TEST(ScnGrammar, PatternsGiveTheirGroups) {
  const scn::Patterns& e = scn::LinePatterns();
  std::string a, b, c;
  ASSERT_TRUE(RE2::PartialMatch("a[b]c[d]", e.regEn, &a, &b));
  // The last bracket pair is the one split off, so an earlier pair stays in the first group.
  EXPECT_EQ(a + "|" + b, "a[b]c|d");
  ASSERT_TRUE(RE2::PartialMatch("a[b]x", e.regEn, &a, &b));
  EXPECT_EQ(a + "|" + b, "a|b");
  ASSERT_TRUE(RE2::PartialMatch("Hsad.e2.m3", e.regFaceEm, &a, &b, &c));
  EXPECT_EQ(a + "|" + b + "|" + c, "Hsad|e2|m3");
  ASSERT_TRUE(RE2::PartialMatch("[16 1]Hello", e.regEn0, &a, &b, &c));
  EXPECT_EQ(a + "|" + b + "|" + c, "16|1|Hello");
  // The pattern wants text after the bracket, so a bracket alone does not match.
  EXPECT_FALSE(RE2::PartialMatch("[16 1]", e.regEn0));
  std::string kind, index, op, value, target;
  ASSERT_TRUE(RE2::PartialMatch("2\t0\t< 5\t12", e.regJmpIf, &kind, &index, &op, &value, &target));
  EXPECT_EQ(op + value + "|" + target, "<5|12");
  ASSERT_TRUE(RE2::PartialMatch("あ", e.regFace) == false);
  ASSERT_TRUE(RE2::PartialMatch("あいう", e.regFace, &a, &b));
  EXPECT_EQ(a, "あ");  // One character, not one byte.
  const ScnEngine engine;
  EXPECT_EQ(engine.MWait.at(U'。'), 15);
  EXPECT_EQ(engine.MWait.count(U'a'), 0u);
}

}  // namespace
