// kamishibai-tool po export and po import: a story's texts through a gettext catalogue and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "../platform/TestWorld.h"
#include "platform/Files.h"
#include "tools/PoCommand.h"
#include "tools/PoFile.h"

namespace {

namespace fs = std::filesystem;
using kstest::TempFolder;

// The demo stories are found from the test data folder, two levels up.
const fs::path kTop = fs::path(KS_TEST_DATA_DIR) / "../..";

// A failed read marks the test as failed and carries on with what was read.
std::string Read(const fs::path& p) {
  std::string s;
  EXPECT_TRUE(plat::readWholeFile(p.string(), s)) << p;
  return s;
}

// The path goes along as the catalogue's name, besides its text.
PoFile ReadPoFile(const fs::path& p) { return ReadPo(Read(p), p.string()); }

// Returns the raw result of std::system: 0 means success, but another value is not the plain exit
// code. The command's output is dropped.
int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

// Every file below `a` is in `b` with the same bytes, and `b` holds no other.
void ExpectSameTree(const fs::path& a, const fs::path& b) {
  // Each side becomes a map from relative path to content. Only regular files enter it, so empty
  // folders are not compared.
  std::map<std::string, std::string> left, right;
  for (auto* side : {&left, &right})
    for (const auto& e : fs::recursive_directory_iterator(side == &left ? a : b))
      if (e.is_regular_file())
        (*side)[e.path().lexically_relative(side == &left ? a : b).string()] = Read(e.path());
  // Must come before the loop: right[name] inserts an empty entry for a missing name, which would
  // change the count.
  EXPECT_EQ(left.size(), right.size());
  for (const auto& [name, bytes] : left) EXPECT_EQ(bytes, right[name]) << name;
}

// Writes the story's texts to the catalogue `pot` and fails the test if the command does.
std::string Export(const fs::path& story, const fs::path& pot) {
  std::ostringstream out, err;
  EXPECT_EQ(PoExportCommand(story.string(), pot.string(), out, err), 0) << err.str();
  return out.str();
}

// The demo's Japanese through msginit, filled with the English texts of the same lines, checked
// by msgfmt and imported: the English story folder, byte for byte. Kept as the source, every
// text gives the Japanese back.
TEST(Po, TheDemoGoesThroughGettextToItsEnglishFolderAndBack) {
  TempFolder work;
  Export(kTop / "story/jp", work.path / "jp.pot");
  Export(kTop / "story/en", work.path / "en.pot");
  // msginit makes the working catalogue from the Japanese template, so the test also shows that
  // gettext's own tool can read what the export writes.
  ASSERT_EQ(Shell("msginit --no-translator --locale=en -i " + (work.path / "jp.pot").string() +
                  " -o " + (work.path / "en.po").string()),
            0)
      << "msginit refused the catalogue";
  PoFile po = ReadPoFile(work.path / "en.po");
  // The message is evaluated only when the assertion fails, so findings[0] is not touched on an
  // empty list.
  ASSERT_TRUE(po.findings.empty()) << po.findings[0].message;
  std::map<std::string, std::string> english;
  // In the English export the source text is the English line. Keyed by context, it becomes the
  // translation of the Japanese entry in the same place.
  for (const PoEntry& e : ReadPoFile(work.path / "en.pot").entries) english[e.context] = e.id;
  // Equal counts also rule out a context used twice, since the map would have merged the two.
  ASSERT_EQ(english.size(), po.entries.size());
  // Copied before the English goes in. This second catalogue translates each text by itself.
  std::vector<PoEntry> same = po.entries;
  // at() throws for a context the English story lacks, instead of quietly giving an empty
  // translation.
  for (PoEntry& e : po.entries) e.str = english.at(e.context);
  for (PoEntry& e : same) e.str = e.id;
  ASSERT_TRUE(
      plat::writeWholeFile((work.path / "en-filled.po").string(), WritePo(po.entries, "demo")));
  ASSERT_TRUE(plat::writeWholeFile((work.path / "jp-same.po").string(), WritePo(same, "demo")));
  // msgfmt checks the filled catalogue before the import reads it, so it has to satisfy gettext as
  // well as this tool's reader.
  EXPECT_EQ(Shell("msgfmt --check -o /dev/null " + (work.path / "en-filled.po").string()), 0);

  // Both imports start from the Japanese story; only the catalogue decides which language comes
  // out.
  for (const auto& [poName, expected] :
       {std::pair{"en-filled.po", "story/en"}, {"jp-same.po", "story/jp"}}) {
    std::ostringstream out, err;
    // substr(6) drops "story/", so "story/en" is written to "made-en".
    const fs::path made = work.path / ("made-" + std::string(expected).substr(6));
    ASSERT_EQ(PoImportCommand((work.path / poName).string(), (kTop / "story/jp").string(),
                              made.string(), out, err),
              0)
        << err.str();
    EXPECT_EQ(err.str(), "");
    // All entries must count as translated. A text that fell back to its source would show up in
    // one of the three zeros.
    EXPECT_NE(out.str().find(std::to_string(english.size()) +
                             " translated; the source text stays "
                             "for 0 untranslated, 0 fuzzy and 0 changed"),
              std::string::npos)
        << out.str();
    ExpectSameTree(kTop / expected, made);
  }
}

// A small story, one entry changed at a time.
struct ImportCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  // File and line counted from 1, with "#n" for the nth label of a choice: "scn1.txt:3#2" is "No"
  // in kScn1.
  const char* context;
  const char* translation;
  // A fuzzy entry is not used: the import succeeds and the source text stays.
  bool fuzzy;
  const char* id;  ///< What the catalogue says the source was; nullptr: the source as it is.
  // 0 when the new folder is written, even with a notice on the error stream; 1 when the import
  // refuses.
  int status;
  const char* message;  ///< Part of what the import says on its error stream; "" for nothing.
  const char* scn1;     ///< The scenario the new folder holds; nullptr when nothing is written.
};

// One line for each kind of text under test: a title between commas, dialogue with a bracket
// token, and two choice labels split by "#". It is also the expected result wherever the source
// must stay.
constexpr const char* kScn1 = "1\t1,Morning,room\n4\tA\t[5 A x]Hello.\n6\tYes&3#No&3\n9\t1\n";

class PoImport : public testing::TestWithParam<ImportCase> {};

// Exports the small story, edits the one entry the case names, imports the catalogue into a new
// folder and checks the status, the message and the files.
TEST_P(PoImport, TranslatesOrKeepsTheSourceOrRefuses) {
  const ImportCase& c = GetParam();
  TempFolder story, work;
  story.put("scn1.txt", kScn1);
  story.put("GStrings.txt", "?\t#fff\t#000\t?\nA\t#fff\t#000\tAki\n");
  // Holds no text to translate, so it must reach the new folder unchanged.
  story.put("lumoxImg/bg/room.svg", "<svg/>");
  Export(story.path, work.path / "s.pot");
  PoFile po = ReadPoFile(work.path / "s.pot");
  bool found = false;
  for (PoEntry& e : po.entries) {
    if (e.context != c.context) continue;
    found = true;
    e.str = c.translation;
    e.fuzzy = c.fuzzy;
    // Makes the catalogue disagree with the story, as if the line had been rewritten after the
    // export.
    if (c.id) e.id = c.id;
  }
  // No exported entry has this context, so one is added whole. Such a case must supply its own
  // `id`, because there is no source text to take it from.
  if (!found) po.entries.push_back({{}, "", c.fuzzy, c.context, c.id, c.translation, 0});
  ASSERT_TRUE(plat::writeWholeFile((work.path / "s.po").string(), WritePo(po.entries, "s")));
  std::ostringstream out, err;
  EXPECT_EQ(PoImportCommand((work.path / "s.po").string(), story.path.string(),
                            (work.path / "new").string(), out, err),
            c.status);
  // An empty message means that the error stream must be empty too, not merely unchecked.
  if (*c.message) EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  else EXPECT_EQ(err.str(), "");
  if (!c.scn1) {
    // A refused import must not leave even an empty folder.
    EXPECT_FALSE(fs::exists(work.path / "new"));
    return;
  }
  // The whole file is compared, so a translation that disturbed a neighbouring line or separator
  // would fail.
  EXPECT_EQ(Read(work.path / "new/scn1.txt"), c.scn1);
  EXPECT_EQ(Read(work.path / "new/lumoxImg/bg/room.svg"), "<svg/>");
}

// The first two cases replace a text, the next three succeed but keep the source, and the rest are
// refused. Refusals guard the line format: a comma in a title, "#" in a choice label, a tab in a
// name or a line break would split the text into other fields. For a changed source, the catalogue
// says "[5 A x]Hi." while the story has "Hello.", so "Salut." is not used.
INSTANTIATE_TEST_SUITE_P(
    Cases, PoImport,
    testing::Values(ImportCase{"Dialogue", "scn1.txt:2", "[5 A x]Bonjour.", false, nullptr, 0, "",
                               "1\t1,Morning,room\n4\tA\t[5 A x]Bonjour.\n6\tYes&3#No&3\n9\t1\n"},
                    ImportCase{"ChoiceLabel", "scn1.txt:3#2", "Non", false, nullptr, 0, "",
                               "1\t1,Morning,room\n4\tA\t[5 A x]Hello.\n6\tYes&3#Non&3\n9\t1\n"},
                    ImportCase{"FuzzyKeepsTheSource", "scn1.txt:1", "Matin", true, nullptr, 0, "",
                               kScn1},
                    ImportCase{"ChangedSourceKeepsIt", "scn1.txt:2", "[5 A x]Salut.", false,
                               "[5 A x]Hi.", 0, "s.po:", kScn1},
                    ImportCase{"UnknownContextIsNamed", "scn9.txt:4", "Rien", false, "Nothing", 0,
                               "scn9.txt:4 names no text of the story", kScn1},
                    ImportCase{"DroppedToken", "scn1.txt:2", "Bonjour.", false, nullptr, 1,
                               "scn1.txt:2: the translation must keep the bracket tokens", nullptr},
                    ImportCase{"AlteredToken", "scn1.txt:2", "[5 A y]Bonjour.", false, nullptr, 1,
                               "scn1.txt:2: the translation must keep the bracket tokens", nullptr},
                    ImportCase{"LineBreak", "scn1.txt:2", "[5 A x]Bon\njour.", false, nullptr, 1,
                               "scn1.txt:2: the translation must stay on one line", nullptr},
                    ImportCase{"ChoiceSeparator", "scn1.txt:3#1", "Oui#Si", false, nullptr, 1,
                               "scn1.txt:3#1: the translation must not hold \"#\"", nullptr},
                    ImportCase{"TitleSeparator", "scn1.txt:1", "Le, matin", false, nullptr, 1,
                               "scn1.txt:1: the translation must not hold \",\"", nullptr},
                    ImportCase{"NameSeparator", "GStrings.txt:2", "A\tki", false, nullptr, 1,
                               "GStrings.txt:2: the translation must not hold \"\t\"", nullptr}),
    [](const testing::TestParamInfo<ImportCase>& info) { return info.param.name; });

TEST(Po, TheNewFolderMayNotBeTheSourceOrInsideIt) {
  TempFolder story;
  story.put("scn1.txt", kScn1);
  // The untranslated template serves as the catalogue below; what matters is the target folder.
  Export(story.path, story.path / "s.pot");
  // The folder itself and a subfolder that does not exist yet: both have to be recognised from the
  // path.
  for (const fs::path& to : {story.path, story.path / "fr"}) {
    std::ostringstream out, err;
    EXPECT_EQ(PoImportCommand((story.path / "s.pot").string(), story.path.string(), to.string(),
                              out, err),
              1);
    EXPECT_NE(err.str().find("must not be the source folder or inside it"), std::string::npos);
  }
  // Neither refused import may have touched the source.
  EXPECT_EQ(Read(story.path / "scn1.txt"), kScn1);
}

TEST(PoFile, StringsWithEscapesAndSeveralLinesComeBackAsWritten) {
  // Between them the entries hold a note, the fuzzy mark, a tab, quotes, a backslash, an empty
  // translation, inner line breaks and a line break at the end.
  const std::vector<PoEntry> entries = {
      {{"a note"}, "scn1.txt:2", true, "scn1.txt:2", "tab\there \"quoted\" back\\slash", "", 0},
      {{}, "", false, "KPW_menu.txt:3", "two\nlines\n", "deux\nlignes\n", 0}};
  const PoFile po = ReadPo(WritePo(entries, "s"), "s.po");
  ASSERT_TRUE(po.findings.empty()) << po.findings[0].message;
  // Exactly two, and checked before the loop indexes them.
  ASSERT_EQ(po.entries.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(po.entries[i].context, entries[i].context);
    EXPECT_EQ(po.entries[i].id, entries[i].id);
    EXPECT_EQ(po.entries[i].str, entries[i].str);
    EXPECT_EQ(po.entries[i].fuzzy, entries[i].fuzzy);
    // The second and the last field of an entry are not compared.
    EXPECT_EQ(po.entries[i].notes, entries[i].notes);
  }
}

TEST(PoFile, AFaultNamesItsLineAndDropsOnlyItsEntry) {
  struct Case {
    const char* text;
    // Counted from 1, the line the finding must name. For a msgid without msgstr that is the
    // msgid's own line, not the place where the entry breaks off.
    int line;
    const char* message;
  } cases[] = {
      {"msgid \"a\"\nmsgstr \"b\\q\"\n", 2, "unknown escape \\q"},
      {"msgid \"a\nmsgstr \"b\"\n", 1, "expected a string in double quotes"},
      {"msgid \"a\" \"b\"\nmsgstr \"\"\n", 1, "a double quote inside a string"},
      {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\n", 2, "plural forms"},
      {"msgid \"a\"\n\nmsgid \"c\"\nmsgstr \"d\"\n", 1, "has a msgid and no msgstr"},
      {"msgtxt \"a\"\n", 1, "unknown keyword \"msgtxt\""},
      {"\"dangling\"\n", 1, "a string that continues no keyword"},
  };
  for (const Case& c : cases) {
    // Each text already ends its last line, so the added line break leaves a blank line between
    // the broken entry and a good one.
    const std::string text =
        std::string(c.text) + "\nmsgctxt \"k\"\nmsgid \"ok\"\nmsgstr \"yes\"\n";
    const PoFile po = ReadPo(text, "t.po");
    ASSERT_FALSE(po.findings.empty()) << c.text;
    // Only the first finding is checked; a fault may lead to more.
    EXPECT_EQ(po.findings[0].line, c.line) << c.text;
    EXPECT_NE(po.findings[0].message.find(c.message), std::string::npos)
        << c.text << " gave " << po.findings[0].message;
    // back() on an empty vector is undefined, so this has to stop the test.
    ASSERT_FALSE(po.entries.empty()) << c.text;
    // The good entry comes last in the text and must survive the fault before it. Looking at the
    // end also suits the case where "c" is read as a valid entry of its own.
    EXPECT_EQ(po.entries.back().str, "yes") << c.text;
  }
}

}  // namespace
