// kamishibai-tool lint: one fault of each kind is reported with its file and line; a clean
// resource folder, packed or plain, gives no output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scenario/DeCipher.h"
#include "scenario/TextCodec.h"
#include "tools/Lint.h"
#include "tools/LintLanguages.h"
#include "tools/ScnCommands.h"

namespace {

namespace fs = std::filesystem;
// The path ends in a slash, so a folder's name can be appended directly.
const std::string kData = KS_TEST_DATA_DIR "/scenario/";

// Each row of the table has to be met by some finding; findings beyond the table do not fail the
// test. The rows name fixed lines of the lint_errors folder, so a line inserted into one of its
// files shifts the numbers of the rows after it.
TEST(Lint, ReportsEachFaultWithItsFileAndLine) {
  // The text is a piece of the message, not all of it; error is false for a warning.
  struct Expected {
    const char* file;
    int line;
    bool error;
    const char* text;
  };
  const Expected expected[] = {
      {"Common/GStrings.txt", 1, true, "no \"?\" entry"},
      {"Common/GStrings.txt", 1, true, "no label \"ZENPEN\""},
      {"Common/GStrings.txt", 1, true, "no label \"TITLE_SEL5\""},
      {"Common/GStrings.txt", 4, true, "label \"TITLE_SEL0\" must end with \"&0\""},
      {"Common/GStrings.txt", 2, false, "character \"B\""},
      {"lumoxImg/scn_jp/KPW_menu.txt", 1, true, "page 2: missing from the header"},
      {"lumoxImg/scn_jp/KPW_menu.txt", 5, true, "page 1: runs past the end"},
      {"lumoxImg/scn_jp/scn1.txt", 2, true,
       "choice \"④&1\" leads to line index 101 (lumoxImg/scn_jp/scn1.txt:102), outside the file "
       "(25 lines)"},
      {"lumoxImg/scn_jp/scn1.txt", 3, true, "not a line type, a tab and arguments"},
      {"lumoxImg/scn_jp/scn1.txt", 4, true, "unknown line type 13"},
      {"lumoxImg/scn_jp/scn1.txt", 5, true, "a title card needs"},
      {"lumoxImg/scn_jp/scn1.txt", 6, true, "jump target \"abc\" is not a line number"},
      {"lumoxImg/scn_jp/scn1.txt", 7, true, "jump \"999\" leads to line index 999"},
      {"lumoxImg/scn_jp/scn1.txt", 8, true, "condition \"999\" leads to line index 999"},
      {"lumoxImg/scn_jp/scn1.txt", 9, true, "switch \"999\" leads to line index 999"},
      {"lumoxImg/scn_jp/scn1.txt", 10, true, "switch list has 2 entries"},
      {"lumoxImg/scn_jp/scn1.txt", 11, true, "stage command \"0 999\" leads to line index 999"},
      {"lumoxImg/scn_jp/scn1.txt", 12, true, "a cycle of"},
      {"lumoxImg/scn_jp/scn1.txt", 14, true, "part 5 is not 0, 1 or 2"},
      {"lumoxImg/scn_jp/scn1.txt", 15, true, "\"[\" without a closing \"]\""},
      {"lumoxImg/scn_jp/scn1.txt", 16, true, "index \"25\" is outside 0 to 19"},
      {"lumoxImg/scn_jp/scn1.txt", 17, true, "flag value \"300\" is outside 0 to 255"},
      {"lumoxImg/scn_jp/scn1.txt", 18, true, "index \"20\" is outside 0 to 19"},
      {"lumoxImg/scn_jp/scn1.txt", 19, false, "speaker \"Z\" has no character entry"},
      {"lumoxImg/scn_jp/scn1.txt", 20, true, "face picture \"lumoxImg/Qsad\" does not exist"},
      {"lumoxImg/scn_jp/scn1.txt", 21, true, "background picture \"lumoxImg/bg/nowhere\""},
      {"lumoxImg/scn_jp/scn1.txt", 22, true, "sky picture \"lumoxImg/bg/nosky\""},
      {"lumoxImg/scn_jp/scn1.txt", 24, false, "the lines end with CR LF; they are read as LF"},
      {"lumoxImg/scn_jp/scn1.txt", 26, true, "empty line after the last line feed"},
      {"lumoxImg/scn_jp/scn2.txt", 2, true, "\"#\" in the scene name replaced by a space"},
      {"lumoxImg/scn_jp/scn2.txt", 3, true, "in the background replaced by a space: room1,2"},
      {"lumoxImg/scn_jp/scn2.txt", 4, true, "in a face item replaced by a space: Asmi,le"},
      {"lumoxImg/scn_jp/scn2.txt", 5, true, "in the background replaced by a space: room#1"},
      {"lumoxImg/scn_jp/scn2.txt", 6, true, "sound \"lumoxSnd/nosuch\" does not exist"},
      {"lumoxImg/scn_jp/scn2.txt", 7, true, "stage command \"60 sound\": sound needs the name"},
      {"lumoxImg/scn_jp/scn2.txt", 8, true, "\"drums\" is no sound channel"},
      {"scenes/Title.json", 1, true, "\"TouchScreen\" that the layout lacks"},
      {"scenes/Title.json", 1, true, "music \"lumoxSnd/nosuch\" does not exist"},
  };
  const std::string dir = kData + "lint_errors";
  const std::vector<LintFinding> findings = LintResources(dir);
  for (const Expected& e : expected) {
    // File, line, severity and text must agree within one finding; a right message on the wrong
    // line does not count. EXPECT rather than ASSERT lets one run list every row that is missing.
    const bool found = std::any_of(findings.begin(), findings.end(), [&](const LintFinding& f) {
      return f.file == e.file && f.line == e.line && f.error == e.error &&
             f.message.find(e.text) != std::string::npos;
    });
    EXPECT_TRUE(found) << e.file << ":" << e.line << ": " << e.text;
  }
  // Sound commands that name a sound there is, or stop the music, are fine.
  for (const LintFinding& f : findings)
    EXPECT_FALSE(f.file == "lumoxImg/scn_jp/scn2.txt" && f.line == 9) << FormatFinding(f);
  std::ostringstream out;
  // One error is enough for exit code 1. The printed form is file, line, severity and message,
  // joined by colons.
  EXPECT_EQ(LintCommand(dir, out), 1);
  EXPECT_NE(out.str().find("lumoxImg/scn_jp/scn1.txt:4: error: unknown line type 13"),
            std::string::npos);
}

// The 9 files are 3 scenarios, 1 table, 1 menu and 4 layouts. The summary must be the same text
// after packing, so a packed scenario has to count as one file with as many lines as its source.
// Adding a line anywhere in lint_clean changes the 503.
TEST(Lint, ACleanFolderPrintsOnlyItsSummaryPlainOrPacked) {
  // Three scenarios, the label table, the menu file and four layouts.
  const std::string clean = "checked 9 files, 503 lines: 0 errors, 0 warnings\n";
  std::ostringstream out;
  EXPECT_EQ(LintCommand(kData + "lint_clean", out), 0);
  EXPECT_EQ(out.str(), clean);

  // The same folder with part one packed, as the player gets it.
  const fs::path copy = fs::temp_directory_path() / ("ks_lint_" + std::to_string(::getpid()));
  fs::copy(kData + "lint_clean", copy, fs::copy_options::recursive);
  const fs::path scn = copy / "lumoxImg/scn_jp";
  std::ostringstream err;
  ASSERT_EQ(PackCommand((scn / "scn1.txt").string(), 1, scn.string(), err), 0) << err.str();
  // With the source gone, the packed pair is the one form of part one left for lint to read.
  fs::remove(scn / "scn1.txt");
  // The stream is used again, and the comparison below is with the whole text, so the first
  // summary has to go.
  out.str("");
  EXPECT_EQ(LintCommand(copy.string(), out), 0);
  EXPECT_EQ(out.str(), clean);

  // A stream that ends before its length reads with zeros at the end: a warning.
  std::vector<std::uint8_t> stream{0, 0, 12, 0x07, '9', '\t', '3', '\n', '4', '\t', 'A', '\t'};
  // The stream is enciphered first and written as Base64 after that, so a reader undoes the two in
  // the opposite order. The 2 goes with the part being replaced, scn2.
  DeCipher(2).execInPlace(stream);
  // The unnamed stream is destroyed at the end of this statement, which closes the file before
  // lint opens it.
  std::ofstream(scn / "scn2_c") << Base64Encode(stream);
  // A warning alone leaves the exit code at 0. The output is appended to the earlier summary,
  // which does no harm to a search.
  EXPECT_EQ(LintCommand(copy.string(), out), 0);
  EXPECT_NE(out.str().find("scn2_c:1: warning: the stream ends before the length"),
            std::string::npos)
      << out.str();
  fs::remove_all(copy);
}

TEST(Lint, ASlotMarkerThatNothingReadsIsNamedWithItsFileAndLine) {
  // The English menu with its markers moved where nothing reads them: mid-sentence, at the start
  // of a "#" row, and into a title.
  std::ifstream in(KS_TEST_DATA_DIR "/../../story/en/KPW_menu.txt", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // These checks pin the menu's present wording. If the story's menu gains or loses a line, they
  // fail here instead of letting the edits land on the wrong lines.
  ASSERT_EQ(lines.at(37), "4\t[4 1]  has been saved.");
  ASSERT_EQ(lines.at(67), "4\t[4 1]  has been locked.");
  ASSERT_EQ(lines.at(55), "2\tSlot Options");
  lines[37] = "4\tSaved in [4 1].";
  // The "#" begins a new row inside the same value. The marker then opens a row but not the value,
  // and so it is not read.
  lines[67] = "4\tDone.#[4 1]  has been locked.";
  lines[55] = "2\tOptions of [4 2]";
  const fs::path dir = fs::temp_directory_path() / ("ks_lint_marker_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    // The inner block closes the file, and so writes out its last bytes, before lint reads it.
    std::ofstream out(dir / "KPW_menu.txt", std::ios::binary);
    for (const std::string& line : lines) out << line << "\n";
  }
  // Named with its folder, as `lint story/jp story/en story/th` names each language's findings.
  std::ostringstream out;
  EXPECT_EQ(LintLanguagesCommand({dir.string()}, out), 1);
  const std::string menu = (dir / "KPW_menu.txt").string();
  std::vector<std::string> reported;
  std::istringstream text(out.str());
  // Lines that start with the menu's path are kept, and the path is cut off because it holds the
  // process id. Findings about other files play no part in the comparison.
  for (std::string line; std::getline(text, line);)
    if (line.rfind(menu, 0) == 0) reported.push_back(line.substr(menu.size()));
  const std::string readOnlyAtStart =
      "shows as written: it is read only at the start of the line's value, not mid-line or at the "
      "start of a \"#\" row";
  // The lists are compared whole and in order, so an extra finding in the menu fails the test just
  // as a missing one does.
  EXPECT_EQ(reported,
            (std::vector<std::string>{
                ":38: error: page 9: the slot marker \"[4 1]\" " + readOnlyAtStart,
                ":56: error: page 20: the slot marker \"[4 2]\" shows as written: only text lines "
                "(type 4) read it, at the start of their value",
                ":68: error: page 23: the slot marker \"[4 1]\" " + readOnlyAtStart,
            }))
      << out.str();
  fs::remove_all(dir);
}

TEST(Lint, AFolderWithOnlyAPackedScenarioFindsTheBuiltInPictures) {
  // The player layers the folder over the built-in resources, so lint does too.
  const fs::path dir = fs::temp_directory_path() / ("ks_lint_only_" + std::to_string(::getpid()));
  std::ostringstream err;
  // The target folder does not exist yet; packing creates it along with its parents.
  ASSERT_EQ(
      PackCommand(KS_TEST_DATA_DIR "/story/scn1.txt", 1, (dir / "lumoxImg/scn_jp").string(), err),
      0)
      << err.str();
  // Other findings are allowed here. What must not appear is a picture reported as absent, since
  // the story's pictures are not in the folder and have to come from the built-in resources.
  for (const LintFinding& f : LintResources(dir.string()))
    EXPECT_EQ(f.message.find("does not exist"), std::string::npos) << FormatFinding(f);
  fs::remove_all(dir);
}

}  // namespace
