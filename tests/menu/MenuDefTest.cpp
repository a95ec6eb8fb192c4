// The menu definition file: header, line pattern, page runs, heights, markers and the faults a
// run meets, read without a scene.
#include <gtest/gtest.h>

#include "menu/MenuDef.h"

namespace {

using Kind = MenuItem::Kind;

// Each letter is picked by the enumerator's number, so the string "TXBOC" must keep the order in
// which Kind declares its values: title, text, button, OK, OK/Cancel. A kind added or moved there
// needs its letter here, or every expected string below changes meaning.
std::string Kinds(const MenuPage& page) {
  std::string out;
  for (const MenuItem& item : page.items) out += "TXBOC"[static_cast<int>(item.kind)];
  return out;
}

// Joins each fault as its line number, a colon, the message and a line feed. The "page N: " in the
// expected strings is part of the message, and an empty result means the page had no faults.
std::string Issues(const MenuPage& page) {
  std::string out;
  for (const MenuIssue& issue : page.issues)
    out += std::to_string(issue.line) + ": " + issue.message + "\n";
  return out;
}

TEST(MenuDef, HeaderGivesPageStartsWhateverFieldZeroHolds) {
  const MenuDef def = MenuDef::Parse("x#5#12\r\n2\tA\n");
  ASSERT_EQ(def.InArr.size(), 3u);
  EXPECT_EQ(def.InArr[0], 1);
  EXPECT_EQ(def.InArr[1], 5);
  EXPECT_EQ(def.InArr[2], 12);
  EXPECT_EQ(MenuDef::Parse("x# 7 \r").InArr[1], 7) << "blanks and a CR around a number";
  // A field that is no number keeps its place in the array but holds no value, so the pages after
  // it keep their numbers.
  EXPECT_FALSE(MenuDef::Parse("x#a").InArr[1]);
}

// A line needs digits, at least one tab and a value of at least one character. In "4\t\t" the run
// of tabs therefore gives its last one up to the value, while "2\t" has nothing left to give and
// does not match.
TEST(MenuDef, LinePatternIsSearchedNotAnchored) {
  struct Case {
    const char* line;
    // Empty also for a line that matches but whose number does not fit an int, as 99999999999
    // does.
    std::optional<int> type;
    const char* value;  // nullptr: no match
  } cases[] = {
      {"2\tTitle", 2, "Title"},    {"4\t\t\tRow", 4, "Row"}, {"x12\tv", 12, "v"},
      {"9\t0\t", 9, "0\t"},        {"4\t\t", 4, "\t"},       {"2\t", {}, nullptr},
      {"Title", {}, nullptr},      {"2 Title", {}, nullptr}, {"", {}, nullptr},
      {"99999999999\tv", {}, "v"},
  };
  for (const Case& c : cases) {
    const std::optional<MenuLine> line = MenuDef::ReadLine(c.line);
    ASSERT_EQ(line.has_value(), c.value != nullptr) << c.line;
    if (!line) continue;
    EXPECT_EQ(line->type, c.type) << c.line;
    EXPECT_EQ(line->value, c.value) << c.line;
  }
}

TEST(MenuDef, PageOfEveryKindHasItsObjectsAndHeight) {
  const MenuDef def = MenuDef::Parse(
      "x#1\n2\tSave\n4\tone#two#three\n6\tYes&9#No&0\n3\tpassed over\n9\t1\n9\t0\n2\tnot read\n");
  // Six lines are read: the type-3 line adds its 5 and makes no object, and the line after the
  // closing "9\t0" is not reached. The sum is 19 + 30 + 42 + 87 + 120 + 20 = 318.
  const MenuPage page = def.Build(1, {});
  // 19 + 6 lines × 5 + title 42 + three rows 87 + two buttons 120 + two type-9 lines 20.
  EXPECT_EQ(page.height, 19 + 6 * 5 + 42 + 87 + 120 + 10 + 10);
  EXPECT_EQ(Kinds(page), "TXBBO");
  // The three rows stay one text object, with "#" turned into a line feed, whereas "#" in a button
  // line separates objects.
  EXPECT_EQ(page.items[1].text, "one\ntwo\nthree");
  EXPECT_EQ(page.items[2].text, "Yes");
  EXPECT_EQ(page.items[2].action, 9);
  EXPECT_EQ(page.items[3].action, 0);
  EXPECT_EQ(Issues(page), "");
  // The five-line page of the height example: 313.
  EXPECT_EQ(MenuDef::Parse("x\n2\tT\n4\ta#b#c\n6\tA&1#B&2\n9\t1\n9\t0").Build(0, {}).height, 313);
}

TEST(MenuDef, OkCancelKeepsBuildingUntilTheEnd) {
  const MenuPage page = MenuDef::Parse("x\n9\t2\n2\tafter\n9\t7\n9\t0").Build(0, {});
  EXPECT_EQ(Kinds(page), "CT") << "a type-9 value other than 0, 1, 2 makes nothing";
  // All three type-9 lines add 10, also the 7 that makes no object: 19 + 20 + 10 + 42 + 10 + 10 =
  // 111.
  EXPECT_EQ(page.height, 19 + 4 * 5 + 10 + 42 + 10 + 10);
}

TEST(MenuDef, IosMarkersOnAndOff) {
  const MenuDef def = MenuDef::Parse("x\n4\t[13]iOS row\n6\t[N]Restore&40#Plain&0\n9\t0");
  MenuContext ios;
  ios.ios = true;
  const MenuPage android = def.Build(0, {});
  const MenuPage apple = def.Build(0, ios);
  EXPECT_EQ(Kinds(android), "B");
  EXPECT_EQ(android.items[0].text, "Plain");
  // The "[13]" row adds only its 5; both button entries count.
  EXPECT_EQ(android.height, 19 + 3 * 5 + 120 + 10);
  EXPECT_EQ(Kinds(apple), "XBB");
  EXPECT_EQ(apple.items[0].text, "iOS row");
  EXPECT_EQ(apple.items[1].text, "Restore");
  EXPECT_EQ(apple.items[1].action, 40);
  // The difference is the one text row of 29. The "[N]" button adds nothing here because its
  // height is already counted when it is left out.
  EXPECT_EQ(apple.height, android.height + 29);
}

TEST(MenuDef, TextMarkers) {
  MenuContext c;
  c.slotName = "A";
  c.slotTime = "3/5 23:07";
  c.uid = "12ab";
  const std::string name = "<color=navy>A</color>";
  const std::string time = " <size=22><color=grey>(3/5 23:07)</color></size>";
  struct Case {
    const char* value;
    std::string text;
  } cases[] = {
      {"[4 2] Overwrite?", name + time + "Overwrite?"},
      {"[4 1] Overwrite?", name + "Overwrite?"},
      {"[4 2]\u3000\u4E0A\u66F8\u304D?", name + time + "\u4E0A\u66F8\u304D?"},  // a wide space
      {"[4 2]", name + time},
      {"[4 ", name},
      {"x[4 2] y", "x[4 2] y"},
      {"ID:[14]", "ID:12ab"},
      {"ID:[14] and more", "ID:12ab"},
      {"[14] first", "[14] first"},
      {"plain#rows", "plain#rows"},
  };
  // A slot marker at the start takes one whole character after its "]" with it, even a wide space
  // of three bytes in UTF-8. "[14]" is read after other text and drops what follows it, but at the
  // very start it stays as written.
  for (const Case& k : cases) EXPECT_EQ(ApplyTextMarkers(k.value, c), k.text) << k.value;
  c.ios = true;
  EXPECT_EQ(ApplyTextMarkers("[13]\u65E5\u672C", c), "\u65E5\u672C");
  c.ios = false;
  // No value, as opposed to an empty string, means the row is left out.
  EXPECT_FALSE(ApplyTextMarkers("[13]row", c));
}

TEST(MenuDef, SlotMarkerThatNothingReadsIsAFault) {
  // Only the start of a text line's whole value reads the marker; anywhere else it shows.
  struct Case {
    const char* line;
    const char* issue;  // "": none
  } cases[] = {
      {"4\t[4 1]  saved.", ""},
      {"4\t[4 2] \u4E0A\u66F8\u304D#row", ""},
      {"4\tSaved in [4 1].", "the slot marker \"[4 1]\" shows as written: it is read only"},
      {"4\tSaved.#[4 2]  row", "the slot marker \"[4 2]\" shows as written: it is read only"},
      {"4\t[13][4 1] iOS", "the slot marker \"[4 1]\" shows as written: it is read only"},
      {"4\tx [4 \u00E9", "the slot marker \"[4 \u00E9\" shows as written"},
      {"2\t[4 1] title", "the slot marker \"[4 1]\" shows as written: only text lines"},
      {"6\tGo&0#[4 1]&0", "the slot marker \"[4 1]\" shows as written: only text lines"},
  };
  for (const Case& c : cases) {
    // The header in front makes the tested line number 2 in the messages, and the closing line
    // keeps a run past the end from adding a fault of its own.
    const MenuPage page = MenuDef::Parse(std::string("x\n") + c.line + "\n9\t0").Build(0, {});
    const std::string expected = *c.issue ? std::string("2: page 0: ") + c.issue : "";
    // Compares the beginning of the message, since the cases leave out its tail.
    EXPECT_EQ(Issues(page).substr(0, expected.size()), expected) << c.line;
    // With an empty expectation the prefix check above passes for any text, so the absence of
    // faults is checked in full.
    if (!*c.issue) {
      EXPECT_EQ(Issues(page), "") << c.line;
    }
  }
}

TEST(MenuDef, ButtonsOpenPagesFromAction100AndEveryReachedPageIsBuilt) {
  EXPECT_EQ(PageOpenedBy(99), std::nullopt);
  EXPECT_EQ(PageOpenedBy(100), 0);
  EXPECT_EQ(PageOpenedBy(104), 4);
  EXPECT_EQ(PageOpenedBy(199), 99);
  EXPECT_EQ(PageOpenedBy(200), std::nullopt);
  // Page 1 (the game's menu) opens page 30, which opens itself and page 31; page 32 is missing.
  std::string header = "x#1";
  for (int p = 2; p < 30; ++p) header += "#9";
  header += "#3#6";
  const MenuDef def = MenuDef::Parse(header +
                                     "\n6\tAsk&130#Gone&132\n9\t0\n2\tQ\n6\tAgain&130#On&131\n9\t0"
                                     "\n2\tLast\n9\t0\n2\tOther\n9\t0");
  std::vector<int> reached;
  for (const auto& [num, page] : def.BuildReachable({})) {
    if (num == 1) {
      EXPECT_EQ(Issues(page),
                "2: page 1: the button \"Gone&132\" opens page 32, which the header does not "
                "have\n");
    }
    if (num >= 30) reached.push_back(num);
  }
  // Page 30 is listed once although it opens itself, and the missing page 32 gets no entry.
  EXPECT_EQ(reached, (std::vector<int>{30, 31}));
}

TEST(MenuDef, ContinuationPerSceneAndProgress) {
  // Page 0: a title, a continuation, the early ending; other endings at lines 5 and 15.
  std::string text = "x\n2\tHead\n7\t->15\n2\tEarly\n9\t0\n2\tFive\n9\t0\n";
  for (int k = 7; k < 15; ++k) text += "0\tfiller\n";
  text += "2\tFifteen\n9\t0";
  const MenuDef def = MenuDef::Parse(text);
  MenuContext title, early, late;
  title.titleScene = true;
  late.partTwoDone = true;
  auto titles = [&](const MenuContext& c) {
    std::string out;
    for (const MenuItem& item : def.Build(0, c).items) out += item.text + ",";
    return out;
  };
  EXPECT_EQ(titles(title), "Head,Five,") << "the title reads one digit";
  EXPECT_EQ(titles(early), "Head,Early,");
  EXPECT_EQ(titles(late), "Head,Fifteen,");
  // A value shorter than two digits uses what it has; non-digits pass it over.
  const MenuDef shortValue = MenuDef::Parse("x\n7\t5\n2\tpassed\n9\t0\n0\t\n2\tFive\n9\t0");
  EXPECT_EQ(shortValue.Build(0, late).items.at(0).text, "Five");
  const MenuPage letters = MenuDef::Parse("x\n7\tab\n2\tNext\n9\t0").Build(0, late);
  // The bad continuation is reported and the page goes on with the next line.
  EXPECT_EQ(Kinds(letters), "T");
  EXPECT_EQ(Issues(letters), "2: page 0: the continuation \"ab\" does not end in a line number\n");
}

TEST(MenuDef, FaultsEndThePageOrPassTheLineOver) {
  MenuContext late;
  late.partTwoDone = true;
  struct Case {
    const char* text;
    int page;
    const char* kinds;
    const char* issues;
  } cases[] = {
      {"x", 3, "", "1: page 3: missing from the header\n"},
      {"x#y\n9\t0", 1, "", "1: page 1: the header field \"y\" is no line number\n"},
      {"x#9\n9\t0", 1, "", "1: page 1: starts at line 9, outside the file\n"},
      {"x#-1\n9\t0", 1, "", "1: page 1: starts at line -1, outside the file\n"},
      // The end is the last line an editor shows, with or without a line feed after it.
      {"x\n2\tT\n", 0, "T",
       "2: page 0: runs past the end of the file without a type-9 line of value 0\n"},
      {"x\n2\tT\n2\tU", 0, "TT",
       "3: page 0: runs past the end of the file without a type-9 line of value 0\n"},
      {"x\n2\tT\n\r\n", 0, "T",
       "3: page 0: not a menu line (a type, tabs and a value); passed over\n"
       "3: page 0: runs past the end of the file without a type-9 line of value 0\n"},
      {"x\n7\t3\n9\t0\n", 0, "", "2: page 0: the continuation target 3 is outside the file\n"},
      {"x#3\n9\t0\n2\tT\n", 1, "", "1: page 1: starts at line 3, outside the file\n"},
      {"x\n7\t99\n9\t0", 0, "", "2: page 0: the continuation target 99 is outside the file\n"},
      {"x\n2\tT\n7\t01", 0, "TT", "3: page 0: loops without reaching a type-9 line of value 0\n"},
      {"x\nnoise\n9\tzero\n6\tNo amp#Bad&x#&3#Ok&1&2\n9\t0", 0, "BB",
       "2: page 0: not a menu line (a type, tabs and a value); passed over\n"
       "3: page 0: the type-9 value \"zero\" is no number\n"
       "4: page 0: the button \"No amp\" is not a label, \"&\" and an action number\n"
       "4: page 0: the button \"Bad&x\" is not a label, \"&\" and an action number\n"},
  };
  for (const Case& c : cases) {
    const MenuPage page = MenuDef::Parse(c.text).Build(c.page, late);
    EXPECT_EQ(Kinds(page), c.kinds) << c.text;
    EXPECT_EQ(Issues(page), c.issues) << c.text;
  }
  // The button rows of the last case: an empty label and the action between the first two "&".
  const MenuPage buttons = MenuDef::Parse("x\n6\t&3#Ok&1&2\n9\t0").Build(0, {});
  EXPECT_EQ(buttons.items.at(0).action, 3);
  EXPECT_EQ(buttons.items.at(1).action, 1);
  // An empty label still makes a button and counts in full: 19 + 10 + 120 + 10 = 159.
  EXPECT_EQ(buttons.height, 19 + 2 * 5 + 120 + 10);
}

}  // namespace
