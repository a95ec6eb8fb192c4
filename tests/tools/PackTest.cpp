// kamishibai-tool pack and unpack: exact round trips, the optimal parse, the line-number file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/Files.h"
#include "scenario/DeCipher.h"
#include "scenario/ScnFile.h"
#include "scenario/TextCodec.h"
#include "tools/ScnCommands.h"
#include "tools/ScnPacker.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a scratch folder of its own, with helpers that run the pack and unpack commands
// on real files in it.
class PackCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    dir = fs::temp_directory_path() / ("ks_pack_" + std::to_string(::getpid()));
    // A run that was killed leaves its folder behind, and a later process may get its pid.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // Runs after a failed ASSERT too, so a failing test still removes its files.
  void TearDown() override { fs::remove_all(dir); }

  // pack then unpack through the commands; the unpacked bytes.
  std::string RoundTrip(const std::string& text, int fileNumber) {
    const fs::path src = dir / "scenario.txt";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the command opens the file. Binary mode keeps line ends as they are, which a byte-for-byte
    // comparison needs.
    std::ofstream(src, std::ios::binary) << text;
    std::ostringstream err, out;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this helper returns a
    // string. SetUp never makes "out", so packing has to create it.
    EXPECT_EQ(PackCommand(src.string(), fileNumber, (dir / "out").string(), err), 0) << err.str();
    const fs::path packed = dir / "out" / ("scn" + std::to_string(fileNumber) + "_c");
    EXPECT_EQ(UnpackCommand(packed.string(), fileNumber, out, err), 0) << err.str();
    return out.str();
  }
  // A file that can't be read fails the test but does not stop it; the caller then compares what
  // was read so far.
  std::string Read(const fs::path& p) {
    std::string s;
    EXPECT_TRUE(plat::readWholeFile(p.string(), s));
    return s;
  }

  fs::path dir;
};

TEST_F(PackCommandTest, RoundTripsAJapaneseScenarioByteForByte) {
  const std::string text =
      "1\t1,朝,room1\n4\tA\tおはよう。\t今日も、いい天気…！\n\n4\t\tひとりごと\n"
      "3\tAsmile\tBcalm\n4\t/\t続き\n6\t①&8#②&9\n9\t1\n";
  EXPECT_EQ(RoundTrip(text, 2), text);
  // The numbers are zero-based line indexes: the type 4 lines stand at 1, 3 and 5, and the blank
  // line at 2 counts. The list opens with 0 and closes with 9999.
  EXPECT_EQ(Read(dir / "out/scn2_lnum"), "0\n1\n3\n5\n9999\n");
}

TEST(ScnLnumText, ListsDialogueLinesWithLineZeroAsOne) {
  // Dialogue at indexes 0, 1 and 3 gives 0, 1, 3 with nothing listed twice. The second text has no
  // dialogue, and the opening 0 and closing 9999 are still there.
  EXPECT_EQ(ScnLnumText({"4\tA\tx", "4\tB\ty", "5\t0", "4\t\tz", ""}), "0\n1\n3\n9999\n");
  EXPECT_EQ(ScnLnumText({"9\t1"}), "0\n9999\n");
}

TEST(PackScn, RoundTripsRandomBytes) {
  // Through the codec: unpack itself refuses noise, as the next tests show.
  std::mt19937 rng(3);
  // The sizes also choose the file number, 1 + n % 3: 0 and 3 use number 1, 1 and 700 use 2, 2 and
  // 65 use 3. The empty text has to survive as well.
  for (int n : {0, 1, 2, 3, 65, 700, 5000, 70000}) {
    std::string text(n, '\0');
    const int alphabet = n % 2 ? 256 : 3;  // Random noise, and long repeats.
    for (char& c : text) c = static_cast<char>(rng() % alphabet);
    std::string error;
    const std::optional<PackedScn> packed = PackScn(text, 1 + n % 3, error);
    // Must stop here on failure, since the next line dereferences the optional.
    ASSERT_TRUE(packed) << error;
    const std::optional<ScnDecoded> decoded = DecodeScnFile(packed->scnC, 1 + n % 3, error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(std::string(decoded->bytes.begin(), decoded->bytes.end()), text) << n;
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
  // Empties the stream, so the search below can't match the message of the previous call.
  err.str("");
  EXPECT_EQ(PackCommand(tall.string(), 1, (dir / "out").string(), err), 1);
  EXPECT_NE(err.str().find("tall.txt:9000: error:"), std::string::npos) << err.str();
  // Both refused packs aimed at this name, so neither may leave a packed file behind.
  EXPECT_FALSE(fs::exists(dir / "out/scn1_c"));

  // "4\tA\tx\n" is 6 bytes, so this cuts exactly the last line.
  lines.resize(lines.size() - 6);  // 8999 lines fit.
  std::ofstream(tall, std::ios::binary | std::ios::trunc) << lines;
  err.str("");
  EXPECT_EQ(PackCommand(tall.string(), 1, (dir / "out").string(), err), 0) << err.str();
}

// A packed file of a stream written as it is: `stream` is scrambled for `fileNumber`.
void WriteStream(const fs::path& path, std::vector<std::uint8_t> stream, int fileNumber) {
  // The stream comes by value, so the caller's bytes stay plain. Unpacking with the same file
  // number has to undo this pass after decoding the Base64.
  DeCipher(fileNumber).execInPlace(stream);
  std::ofstream(path, std::ios::binary) << Base64Encode(stream);
}

TEST_F(PackCommandTest, UnpackTakesTheNumberFromTheNameAndRefusesWhatAWrongOneMakes) {
  const std::string text = "1\t1,朝,room1\n4\tA\tおはよう。\n";
  // Also leaves out/scn2_c on disk, which the cases below read, so a failure here ends the test.
  ASSERT_EQ(RoundTrip(text, 2), text);
  const fs::path scn2 = dir / "out" / "scn2_c";
  // A stream that a seed of 3 reads as a 6 MB text of noise: its tokens stop after 64 bytes.
  std::vector<std::uint8_t> noise{0x60, 0x00, 0x00, 0x3F};
  std::mt19937 rng(5);
  for (int i = 0; i < 64; ++i) noise.push_back(static_cast<std::uint8_t>(rng()));
  WriteStream(dir / "scn3_c", noise, 3);
  // A short stream, zero-filled, is still text: a warning, then the bytes.
  std::vector<std::uint8_t> short_{0x00, 0x00, 0x09, 0x05, '9', '\t', '1', '\n', '\n', '\n'};
  // The stream announces 00 00 09, that is 9 bytes, but carries only six characters. The expected
  // output is therefore those six and three zero bytes.
  WriteStream(dir / "scn1_c", short_, 1);
  // The same packed bytes under a name without a number: unpacking works only when the caller
  // gives the number.
  fs::copy_file(scn2, dir / "story.bin");
  std::ofstream(dir / "notes.txt") << "hello\n";
  std::ostringstream packErr;
  // Packing accepts text that is no scenario; it is unpacking that refuses it, as the scn4_c case
  // shows.
  ASSERT_EQ(PackCommand((dir / "notes.txt").string(), 4, (dir / "out").string(), packErr), 0);

  // `out` is compared whole, `err` is a fragment to find, and an empty `err` demands silence. A
  // message with two parts worth checking gets two rows. Number 6 is binary 110, whose low bits 10
  // equal 2, so it unpacks scn2_c; number 1 has low bits 01 and fails.
  const struct {
    fs::path file;
    std::optional<int> number;
    int status;
    std::string out, err;
  } cases[] = {
      {scn2, std::nullopt, 0, text, ""},
      {scn2, 6, 0, text, ""},  // Only the number's two low bits seed the mask.
      {scn2, 1, 1, "",
       "scn2_c:1: error: decoded with file number 1, this is no scenario text (corrupt stream"},
      {scn2, 1, 1, "", "); file number 1 is likely wrong: the name says 2\n"},
      {dir / "scn3_c", std::nullopt, 1, "", "(from the name), this is no scenario text (bytes"},
      {dir / "scn3_c", std::nullopt, 1, "", "than its name's 3, or is no packed scenario"},
      {dir / "scn1_c", std::nullopt, 0, std::string("9\t1\n\n\n\0\0\0\0", 9),
       "scn1_c:1: warning: the stream ends"},
      {dir / "out" / "scn4_c", std::nullopt, 1, "", "(line 1 is not a line type, a tab and"},
      {dir / "story.bin", std::nullopt, 1, "", "story.bin:1: error: the name is not scnN_c"},
      {dir / "story.bin", 2, 0, text, ""},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    // A 0 in the label means that no number was passed and the name decides.
    const std::string label =
        c.file.filename().string() + " " + std::to_string(c.number.value_or(0));
    EXPECT_EQ(UnpackCommand(c.file.string(), c.number, out, err), c.status) << label;
    const std::string said = err.str();
    EXPECT_EQ(out.str(), c.out) << label;
    if (c.err.empty()) EXPECT_EQ(said, "") << label;
    else EXPECT_NE(said.find(c.err), std::string::npos) << label << ": " << said;
    // One message of one line at most, even when the decoded text is pure noise.
    EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << label;
  }
}

TEST_F(PackCommandTest, UnpackReportsCorruptFiles) {
  const fs::path bad = dir / "scn1_c";
  // The percent sign is outside the Base64 alphabet, so decoding fails before any file number
  // matters.
  std::ofstream(bad) << "%%%";
  std::ostringstream out, err;
  EXPECT_EQ(UnpackCommand(bad.string(), 1, out, err), 1);
  EXPECT_NE(err.str().find("scn1_c:1: error: not valid Base64"), std::string::npos);
}

TEST(ToolCommandLine, HelpAndVersionExitZeroAndAMistakeOne) {
  const std::string tool = std::string(KS_BIN_DIR) + "/kamishibai-tool";
  // The last three lack a command or the arguments that a command needs.
  const std::pair<std::string, int> cases[] = {
      {"--help", 0}, {"-h", 0}, {"--version", 0}, {"", 1}, {"unpack", 1}, {"pack x.txt", 1},
  };
  for (const auto& [args, status] : cases) {
    const int raw = std::system((tool + " " + args + " >/dev/null 2>&1").c_str());
    // std::system returns a wait status, not an exit code. A tool ended by a signal becomes -1,
    // which matches neither 0 nor 1.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, status) << args;
  }
}

TEST(ToolCommandLine, ABadOptionValueSaysWhatIsWrongBeforeTheUsage) {
  const std::string tool = std::string(KS_BIN_DIR) + "/kamishibai-tool";
  const std::pair<std::string, std::string> cases[] = {
      {"serve . --port 99999",
       "kamishibai-tool: --port is a port from 0 to 65535, not \"99999\"\n"},
      {"serve . --port 0 --rate -5",
       "kamishibai-tool: --rate is a whole number of bytes a second, not \"-5\"\n"},
      {"serve . --port 0 --stop-after soon",
       "kamishibai-tool: --stop-after is a number of seconds, not \"soon\"\n"},
      {"pack x.txt -o out --file-number one",
       "kamishibai-tool: --file-number is a whole number, not \"one\"\n"},
      {"serve . --port", "kamishibai-tool: --port needs a value\n"},
      {"lint --strict", "kamishibai-tool: unknown option --strict\n"},
  };
  for (const auto& [args, reason] : cases) {
    // A pipe instead of std::system, because the wording matters here; both output streams are
    // merged into it.
    std::FILE* pipe = ::popen((tool + " " + args + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    // `c` is an int so that EOF stays distinct from the byte 0xFF. Reading to the end before
    // pclose lets the tool finish writing.
    for (int c; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
    const int raw = ::pclose(pipe);
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << args;
    // The reason must be the very first output, with the usage directly after it.
    EXPECT_TRUE(output.starts_with(reason + "usage: kamishibai-tool")) << args << ": " << output;
  }
}

TEST(Compressor, ReachesTheSmallestStreamTheTokensAllow) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    // Lengths run from 0 to 299, so empty input can occur.
    std::vector<std::uint8_t> text(rng() % 300);
    // One to five different letters: round 0 is a run of a single letter, round 4 mixes five. So
    // few letters give many competing matches, where a greedy choice can lose.
    const int alphabet = 1 + round % 5;
    for (auto& b : text) b = static_cast<std::uint8_t>('a' + rng() % alphabet);
    const std::vector<std::uint8_t> stream = CompressScn(text);
    // Sizes are compared, not bytes, since several streams can share the smallest size.
    ASSERT_EQ(stream.size(), ExhaustiveCompressedSize(text)) << round;
    DeCipher cipher(1);
    // The right size alone proves nothing about the content, so the stream is expanded again. It
    // comes straight from the compressor, with no mask or Base64 to undo.
    ASSERT_EQ(cipher.DeCompress(stream), text) << round;
    // Read after DeCompress on the same object: the stream must supply the full text without zero
    // filling.
    ASSERT_FALSE(cipher.ZeroFilled);
  }
}

TEST(Compressor, FindsMatchesAcrossTheWholeWindow) {
  // The same 10 bytes 4098 bytes apart, with noise between.
  std::mt19937 rng(5);
  // 4098 + 10 = 4108, so the copied bytes end exactly at the end of the text.
  std::vector<std::uint8_t> text(4108);
  for (auto& b : text) b = static_cast<std::uint8_t>(rng());
  // Measured before the copy is made, as the size to beat.
  const std::size_t noise = CompressScn(text).size();
  std::copy_n(text.begin(), 10, text.begin() + 4098);
  const std::vector<std::uint8_t> stream = CompressScn(text);
  // Only the ten repeated bytes differ from the first text, so a smaller stream means that the
  // distant match was used.
  EXPECT_LT(stream.size(), noise);
  EXPECT_EQ(stream.size(), ExhaustiveCompressedSize(text));
  EXPECT_EQ(DeCipher(1).DeCompress(stream), text);
}

}  // namespace
