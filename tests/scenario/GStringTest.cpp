// The character and label table: both sections, the fallbacks, colours that do not parse.
#include <gtest/gtest.h>

#include "platform/Resources.h"
#include "scenario/GString.h"
#include "scene/GameContext.h"
#include "tests/common/LogCapture.h"

namespace {

// These tests build small tables with GString::Create and check the lookups on them and the lines
// they log. Character rows hold a key, two colours and a name, and label rows below them hold a
// key and a text. Messages give row numbers in which headings and blank rows count: the bad colour
// of "B" is row 5 and the lone "Q" is row 11, so a row inserted above either changes the expected
// text.
const char* kTable =
    "# characters\n"
    "?\t#FFFFFF\t#000000\tWho\n"
    "A\t#FF000080\t#00FF00\tAkari\textra\n"
    "A\t#0000FF\t#00FF00\tAkari2\n"
    "B\tnonsense\t#00FF00\tBunta\n"
    "\n"
    "# labels\n"
    "TITLE_SEL0\tForeword\n"
    "\n"
    "X\tx-label\tignored\n"
    "Q\n";

TEST(GString, ReadsBothSectionsWithLaterLinesReplacingEarlierOnes) {
  GameContext context;
  LogCapture log;
  GString& table = GString::Create(kTable);
  EXPECT_EQ(table.GetChar("A").Man(), "Akari2");
  // The later row's first colour, #0000FF, and six digits without an alpha pair give alpha 1.
  EXPECT_EQ(table.GetChar("A").TalkCol(), (plat::Color{0, 0, 1, 1}));
  EXPECT_EQ(table.Label("TITLE_SEL0"), "Foreword");
  EXPECT_EQ(table.Label("X"), "x-label");
  EXPECT_EQ(table.Label("# labels"), std::nullopt);
  EXPECT_EQ(table.Label("nothing"), std::nullopt);
  // "?", "A" and "B": the second "A" row adds no entry, and the bad colour does not cost "B" its
  // place.
  EXPECT_EQ(table.Chars.size(), 3u);
  // A bad colour is white with one warning naming the key; the one-field label is an error.
  EXPECT_EQ(table.GetChar("B").TalkCol(), plat::Color{});
  // An ASSERT, since the next lines index lines[0]; the warning comes first because row 5 is read
  // before row 11.
  ASSERT_EQ(log.count(plat::LogLevel::Warning), 1);
  EXPECT_NE(log.lines[0].text.find("\"B\""), std::string::npos) << log.lines[0].text;
  EXPECT_NE(log.lines[0].text.find("Common/GStrings:5:"), std::string::npos);
  EXPECT_EQ(log.errors(), std::vector<std::string>{
                              "Common/GStrings:11: error: label \"Q\" has no tab and no text"});
}

TEST(GString, FallsBackToTheQuestionMarkEntryButNamesByKey) {
  GameContext context;
  GString& table = GString::Create(kTable);
  EXPECT_EQ(table.GetChar("Mika").Man(), "Who");
  EXPECT_EQ(table.CharName("Mika"), "Mika");
  EXPECT_EQ(table.CharName("A"), "Akari2");
}

TEST(GString, WithoutAQuestionMarkEntryGivesABuiltInEntryAndOneError) {
  GameContext context;
  // The capture starts after the table is built, so the one error below comes from the lookups. It
  // names "Z", the first key to miss; the second "Z" and the "Y" add nothing.
  GString& table = GString::Create("A\t#FF0000\t#00FF00\tAkari\n");
  LogCapture log;
  EXPECT_EQ(table.GetChar("Z").Man(), "Z");
  EXPECT_EQ(table.GetChar("Z").ScnCol(), plat::Color{});
  EXPECT_EQ(table.GetChar("Y").Man(), "Y");
  EXPECT_EQ(log.errors(),
            std::vector<std::string>{"Common/GStrings:1: error: no \"?\" entry for "
                                     "characters without one (\"Z\"); white is used"});
}

TEST(GString, AShortCharacterLineEndsTheSectionAndBecomesTheFirstLabel) {
  GameContext context;
  // The switch must be on while Create runs, because the line is logged during the reading.
  plat::forceDiagnosticLog(true);
  LogCapture log;
  GString& table =
      GString::Create("?\t#FFFFFF\t#000000\tWho\nK\tlabel\tthird\nC\t#FFFFFF\t#000000\tChika\n");
  plat::forceDiagnosticLog(false);
  // The line itself goes to the diagnostic log, its tabs written out.
  ASSERT_EQ(log.count(plat::LogLevel::Diagnostic), 1);
  EXPECT_NE(log.lines[0].text.find("K\\tlabel\\tthird"), std::string::npos) << log.lines[0].text;
  EXPECT_EQ(table.Label("K"), "label");
  // "C" has the four fields of a character row, but after "K" the labels have begun, so its second
  // field becomes a label text.
  EXPECT_EQ(table.Label("C"), "#FFFFFF");
  EXPECT_EQ(table.Chars.count("C"), 0u);
}

TEST(GString, IsBuiltOncePerProcess) {
  GameContext context;
  GString::Create("?\t#FFFFFF\t#000000\tFirst\n");
  plat::Resources resources;  // Mounts nothing: a build from it would find no table.
  GString again(resources);
  EXPECT_EQ(GString::GetInstance().GetChar("x").Man(), "First");
}

}  // namespace
