// kamishibai-tool pack and unpack: exact round trips, the optimal parse, the line-number file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "scenario/DeCipher.h"
#include "tools/ScnCommands.h"
#include "tools/ScnPacker.h"

namespace {

namespace fs = std::filesystem;

class PackCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ks_pack_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // pack then unpack through the commands; the unpacked bytes.
  std::string RoundTrip(const std::string& text, int fileNumber) {
    const fs::path src = dir / "scenario.txt";
    std::ofstream(src, std::ios::binary) << text;
    std::ostringstream err, out;
    EXPECT_EQ(PackCommand(src.string(), fileNumber, (dir / "out").string(), err), 0) << err.str();
    const fs::path packed = dir / "out" / ("scn" + std::to_string(fileNumber) + "_c");
    EXPECT_EQ(UnpackCommand(packed.string(), fileNumber, out, err), 0) << err.str();
    return out.str();
  }
  std::string Read(const fs::path& p) {
    std::string s;
    EXPECT_TRUE(ReadWholeFile(p.string(), s));
    return s;
  }

  fs::path dir;
};

TEST_F(PackCommandTest, RoundTripsAJapaneseScenarioByteForByte) {
  const std::string text =
      "1\t1,朝,room1\n4\tA\tおはよう。\t今日も、いい天気…！\n\n4\t\tひとりごと\n"
      "3\tAsmile\tBcalm\n4\t/\t続き\r\n6\t①&8#②&9\n9\t1\n";
  EXPECT_EQ(RoundTrip(text, 2), text);
  EXPECT_EQ(Read(dir / "out/scn2_lnum"), "0\n1\n3\n5\n9999\n");
}

TEST(ScnLnumText, ListsDialogueLinesWithLineZeroAsOne) {
  EXPECT_EQ(ScnLnumText({"4\tA\tx", "4\tB\ty", "5\t0", "4\t\tz", ""}), "0\n1\n3\n9999\n");
  EXPECT_EQ(ScnLnumText({"9\t1"}), "0\n9999\n");
}

TEST_F(PackCommandTest, RoundTripsRandomBytes) {
  std::mt19937 rng(3);
  for (int n : {0, 1, 2, 3, 65, 700, 5000, 70000}) {
    std::string text(n, '\0');
    const int alphabet = n % 2 ? 256 : 3;  // Random noise, and long repeats.
    for (char& c : text) c = static_cast<char>(rng() % alphabet);
    EXPECT_EQ(RoundTrip(text, 1 + n % 3), text) << n;
  }
}

TEST_F(PackCommandTest, RefusesTextsTheFilesCannotHold) {
  std::ostringstream err;
  const fs::path big = dir / "big.txt";
  std::ofstream(big, std::ios::binary) << std::string(DeCipher::MaxLength + 1, 'a');
  EXPECT_EQ(PackCommand(big.string(), 1, (dir / "out").string(), err), 1);
  EXPECT_NE(err.str().find("big.txt:1: error:"), std::string::npos) << err.str();

  std::string lines;
  for (int i = 0; i < 9000; ++i) lines += "4\tA\tx\n";
  const fs::path tall = dir / "tall.txt";
  std::ofstream(tall, std::ios::binary) << lines;
  err.str("");
  EXPECT_EQ(PackCommand(tall.string(), 1, (dir / "out").string(), err), 1);
  EXPECT_NE(err.str().find("tall.txt:9000: error:"), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists(dir / "out/scn1_c"));

  lines.resize(lines.size() - 6);  // 8999 lines fit.
  std::ofstream(tall, std::ios::binary | std::ios::trunc) << lines;
  err.str("");
  EXPECT_EQ(PackCommand(tall.string(), 1, (dir / "out").string(), err), 0) << err.str();
}

TEST_F(PackCommandTest, UnpackReportsCorruptFiles) {
  const fs::path bad = dir / "scn1_c";
  std::ofstream(bad) << "%%%";
  std::ostringstream out, err;
  EXPECT_EQ(UnpackCommand(bad.string(), 1, out, err), 1);
  EXPECT_NE(err.str().find("scn1_c:1: error: not valid Base64"), std::string::npos);
}

TEST(Compressor, ReachesTheSmallestStreamTheTokensAllow) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> text(rng() % 300);
    const int alphabet = 1 + round % 5;
    for (auto& b : text) b = static_cast<std::uint8_t>('a' + rng() % alphabet);
    const std::vector<std::uint8_t> stream = CompressScn(text);
    ASSERT_EQ(stream.size(), ExhaustiveCompressedSize(text)) << round;
    DeCipher cipher(1);
    ASSERT_EQ(cipher.DeCompress(stream), text) << round;
    ASSERT_FALSE(cipher.ZeroFilled);
  }
}

TEST(Compressor, FindsMatchesAcrossTheWholeWindow) {
  // The same 10 bytes 4098 bytes apart, with noise between.
  std::mt19937 rng(5);
  std::vector<std::uint8_t> text(4108);
  for (auto& b : text) b = static_cast<std::uint8_t>(rng());
  const std::size_t noise = CompressScn(text).size();
  std::copy_n(text.begin(), 10, text.begin() + 4098);
  const std::vector<std::uint8_t> stream = CompressScn(text);
  EXPECT_LT(stream.size(), noise);
  EXPECT_EQ(stream.size(), ExhaustiveCompressedSize(text));
  EXPECT_EQ(DeCipher(1).DeCompress(stream), text);
}

}  // namespace
