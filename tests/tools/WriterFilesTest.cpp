// The files a writer saves, as every tool reads them: unreadable files and folders, CR LF line
// ends, other encodings and control bytes each give one clear line, and lint reads on past an
// error that halts a run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "../common/OtherUser.h"
#include "../platform/TestWorld.h"
#include "platform/Files.h"
#include "tools/Lint.h"
#include "tools/ScnCommands.h"
#include "tools/SourceText.h"

namespace {

namespace fs = std::filesystem;
using kstest::TempFolder;

const std::string kTool = KS_BIN_DIR "/kamishibai-tool";
const std::string kScene = "4\t_\thello\n9\t4\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Every command that reads a story folder, each with the line it must print (after its summary
// line, for lint) and exit status 1, never an abort.
void ExpectOneLineFromEveryCommand(const std::string& prefix, const TempFolder& work,
                                   const fs::path& story, const std::string& line) {
  const std::string commands[] = {
      "lint " + story.string(),
      "build " + story.string() + " -o " + (work.path / "out").string(),
      "map " + story.string() + " -o " + (work.path / "map.json").string(),
  };
  for (const std::string& args : commands) {
    const CommandRun run = RunCommand(prefix + kTool + " " + args);
    EXPECT_EQ(run.status, 1) << args << "\n" << run.output;
    const std::vector<std::string> lines = Lines(run.output);
    ASSERT_FALSE(lines.empty()) << args;
    EXPECT_EQ(lines.front(), line) << args << "\n" << run.output;
    // Lint adds its summary; nothing else is said, about the built-in story least of all.
    EXPECT_LE(lines.size(), args.starts_with("lint") ? 2u : 1u) << args << "\n" << run.output;
  }
  EXPECT_FALSE(fs::exists(work.path / "map.json"));
}

TEST(WriterFiles, AnUnreadableFolderOrFileIsOneLineWithItsPathAndReason) {
  const std::optional<std::string> other = AsOtherUser();
  if (!other) GTEST_SKIP() << "running as root without setpriv: no user who cannot read a file";
  TempFolder work;
  const fs::path story = work.path / "story";
  work.put("story/scn1.txt", kScene);
  work.put("story/scn2.txt", kScene);
  fs::permissions(work.path, fs::perms::all);  // The other user may write the outputs.

  fs::permissions(story / "scn1.txt", fs::perms::none);
  ExpectOneLineFromEveryCommand(*other, work, story,
                                "scn1.txt:1: error: cannot read the file: Permission denied");
  fs::permissions(story / "scn1.txt", fs::perms::owner_read | fs::perms::owner_write);

  fs::permissions(story, fs::perms::none);
  ExpectOneLineFromEveryCommand(
      *other, work, story, story.string() + ":1: error: cannot read the folder: Permission denied");
  fs::permissions(story, fs::perms::owner_all);
}

TEST(WriterFiles, AFolderEntryThatCannotBeFollowedIsOneLineEvenForRoot) {
  // A link to itself cannot be read by anyone, root included.
  TempFolder work;
  const fs::path story = work.path / "story";
  work.put("story/scn2.txt", kScene);
  fs::create_symlink("scn1.txt", story / "scn1.txt");
  ExpectOneLineFromEveryCommand(
      "", work, story,
      "scn1.txt:1: error: cannot read the file: Too many levels of symbolic links");
}

TEST(WriterFiles, ACrLfSourcePacksAsItsLfTextWithOneWarning) {
  TempFolder work;
  const std::string lf = "1\t1,朝,room1\n4\tA\tおはよう。\t今日も\n6\t①&3#②&3\n9\t4\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  work.put("lf.txt", lf);
  work.put("crlf.txt", crlf);
  std::ostringstream lfErr, crlfErr;
  ASSERT_EQ(PackCommand((work.path / "lf.txt").string(), 1, (work.path / "lf").string(), lfErr), 0);
  ASSERT_EQ(
      PackCommand((work.path / "crlf.txt").string(), 1, (work.path / "crlf").string(), crlfErr), 0);
  EXPECT_EQ(lfErr.str(), "");
  EXPECT_EQ(crlfErr.str(), (work.path / "crlf.txt").string() +
                               ":1: warning: the lines end with CR LF; they are read as LF\n");
  for (const char* file : {"scn1_c", "scn1_lnum"}) {
    std::string a, b;
    ASSERT_TRUE(plat::readWholeFile((work.path / "lf" / file).string(), a));
    ASSERT_TRUE(plat::readWholeFile((work.path / "crlf" / file).string(), b));
    EXPECT_EQ(a, b) << file;
  }
}

TEST(WriterFiles, TheLikelyEncodingOfTextThatIsNotUtf8) {
  const std::pair<std::string, const char*> cases[] = {
      {"4\t_\tおはよう。\n", nullptr},
      {"4\t_\tcafé\n", nullptr},
      {"\xEF\xBB\xBF"
       "4\t_\thi\n",
       nullptr},                                 // A byte order mark is UTF-8 too.
      {std::string("a\0b", 3), nullptr},         // A stray zero byte is no wide encoding,
      {std::string("#\n?\tA\0\n", 7), nullptr},  // however short the file.
      {std::string("a\0b\0", 4), "UTF-16 LE"},
      {std::string("\xFF\xFE"
                   "4\0\t\0",
                   6),
       "UTF-16 LE"},
      {std::string("\xFE\xFF\0"
                   "4\0\t",
                   6),
       "UTF-16 BE"},
      {std::string("4\0\t\0_\0\t\0h\0i\0\n\0", 14), "UTF-16 LE"},
      {std::string("\xFF\xFE\0\0"
                   "4\0\0\0",
                   8),
       "UTF-32 LE"},
      {"4\t_\t\x82\xA8\x82\xCD\x82\xE6\x82\xA4\x81\x42\n", "Shift_JIS"},
      {"4\t_\t\xA4\xAA\xA4\xCF\xA4\xE8\xA4\xA6\xA1\xA3\n", "EUC-JP"},
      {"4\t_\t\xCA\xC7\xD1\xCA\xB4\xD5\xA4\xC3\xD1\xBA\n", "TIS-620 (Thai)"},
      {"4\t_\tcaf\xE9 cr\xE8me\n", "Windows-1252 (Latin-1)"},
      {"4\t_\tit\x92s\n", "Windows-1252 (Latin-1)"},
  };
  for (const auto& [text, expected] : cases) {
    const std::optional<std::string> guess = LikelyEncoding(Bytes(text));
    EXPECT_EQ(guess.value_or("UTF-8"), expected ? expected : "UTF-8") << text;
  }
}

TEST(WriterFiles, AFileInAnotherEncodingIsOneErrorAndNoMessageCarriesAControlByte) {
  struct Case {
    std::string scn1;
    std::string expected;  ///< Lint's one finding about scn1.txt.
  };
  const Case cases[] = {
      {std::string("\xFF\xFE"
                   "4\0\t\0_\0\t\0h\0i\0\n\0"
                   "9\0\t\0"
                   "4\0\n\0",
                   24),
       "scn1.txt:1: error: the file is not UTF-8; it looks like UTF-16 LE: save it as UTF-8"},
      {"4\t_\tok\n4\t_\tcaf\xE9\n9\t4\n",
       "scn1.txt:2: error: the file is not UTF-8; it looks like Windows-1252 (Latin-1): save it "
       "as UTF-8"},
      // UTF-8 with control bytes: the line is quoted with them written out.
      {"4\x1B[2J\x01\tx\n9\t4\n",
       "scn1.txt:1: error: not a line type, a tab and arguments: the line type \"4\\x1b[2J\\x01\" "
       "is not a number (column 1)"},
  };
  for (const Case& c : cases) {
    TempFolder story;
    story.put("scn1.txt", c.scn1);
    std::ostringstream out;
    EXPECT_EQ(LintCommand(story.path.string(), out), 1);
    std::vector<std::string> aboutScn1;
    for (const std::string& line : Lines(out.str())) {
      // Part one is the folder's file, never the built-in one behind it.
      EXPECT_EQ(line.find("scn1_c"), std::string::npos) << line;
      if (line.starts_with("scn1.txt:")) aboutScn1.push_back(line);
    }
    EXPECT_EQ(aboutScn1, std::vector<std::string>{c.expected}) << out.str();
    const std::string printed = out.str();
    EXPECT_TRUE(std::none_of(printed.begin(), printed.end(), [](char ch) {
      return (static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7F;
    })) << printed;
  }
}

TEST(WriterFiles, AStrayNulByteInUtf8TextIsAWarningAtItsLine) {
  TempFolder story;
  story.put("GStrings.txt", std::string("#\n?\t#FFF\t#000\tA\0\n", 16));
  std::vector<std::string> found;  // What lint says of the file's bytes.
  for (const LintFinding& f : LintResources(story.path.string()))
    if (f.message.find("NUL") != std::string::npos || f.message.find("UTF") != std::string::npos)
      found.push_back(FormatFinding(f));
  EXPECT_EQ(found,
            std::vector<std::string>{
                "GStrings.txt:2: warning: the line holds a NUL byte; it is read as it stands"});
}

TEST(WriterFiles, LintReadsOnPastALineThatHaltsTheRun) {
  TempFolder story;
  story.put("scn1.txt",
            "4\t_\tone\n"
            "4A\tbroken\n"  // Halts the run.
            "4\t_\ttwo\n"
            "5\t999\n"  // Halts it again.
            "4\t_\tthree\n"
            "6\t⑦&6#はい&6\n"  // The table has no label ⑦; はい is the button's own text.
            "9\t4\n"
            "5\t0\n"  // Three lines that no run reaches.
            "4\t_\tnever\n"
            "4\t_\tnor this\n");
  std::vector<std::string> found;
  for (const LintFinding& f : LintResources(story.path.string()))
    if (f.file == "scn1.txt") found.push_back(FormatFinding(f));
  EXPECT_EQ(found,
            (std::vector<std::string>{
                "scn1.txt:2: error: not a line type, a tab and arguments: the line type \"4A\" is "
                "not a number (column 1)",
                "scn1.txt:4: error: jump \"999\" leads to line index 999 (scn1.txt:1000), outside "
                "the file (10 lines)",
                "scn1.txt:6: warning: choice \"⑦&6\": the label table has no label \"⑦\", so the "
                "button shows \"⑦\"",
                "scn1.txt:8: warning: no run ever reaches this line or the 2 lines after it (to "
                "line 10)",
            }));
}

}  // namespace
