// The line reader: each line type's fields, the malformed lines with their reason and column,
// the findings of kept names, tokens, face items and choice entries.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "scenario/ScnLine.h"

namespace {

/// A statement written out in one line, so that a table can say what each line reads as.
struct Describe {
  // One overload for each statement type: std::visit does not compile if an alternative of the
  // variant has none, so a new line type needs its overload here.
  std::string operator()(const scn::Malformed& m) const {
    return "malformed @" + std::to_string(m.column) + ": " + m.reason;
  }
  std::string operator()(const scn::TitleCard& c) const {
    return "card " + std::to_string(c.number) + "|" + c.title + "|" + c.bg;
  }
  // The extra part is printed in brackets only when it is present, so a background without one
  // reads differently from one with an empty one.
  std::string operator()(const scn::Background& b) const {
    return "bg " + b.bg + (b.extra ? " [" + *b.extra + "]" : "");
  }
  // An item prints as position, key and look, as in "1:A/smile"; a single one prints its whole
  // body after "=", as in "4:=C". A "!" marks a placeholder.
  std::string operator()(const scn::Faces& f) const {
    std::string out = "faces";
    for (const scn::FaceItem& i : f.items) {
      out += " " + std::to_string(i.p) + ":" + (i.single ? "=" + i.body : i.key + "/" + i.look);
      // Effect 0 means that the item has none, so the motion is left out with it.
      if (i.effect) out += "[" + std::to_string(i.effect) + " " + std::to_string(i.motion) + "]";
      if (i.placeholder) out += "!";
    }
    // The fault follows the items, because a line can hold good items and a bad one at once.
    if (f.bad) out += " bad @" + std::to_string(f.bad->column) + ": " + f.bad->reason;
    return out;
  }
  std::string operator()(const scn::Dialogue& d) const {
    // Indexed by the enum's value, so the order here must follow that of Dialogue::Kind.
    static const char* kinds[] = {"speaker", "continuation", "narration"};
    std::string out = std::string(kinds[static_cast<int>(d.kind)]);
    // Name, position key and colour key, in that order. The speaker "_" has only the last, which
    // gives "//_".
    if (d.kind == scn::Dialogue::Kind::Speaker)
      out += " " + d.name + "/" + d.positionKey + "/" + d.colorKey;
    // Braces mark the directive taken off the front of the text, and square brackets the tokens
    // still inside it, so "{16}" and "[16]" are different readings of the same command.
    if (d.directive) out += " {" + std::to_string(d.directive->code) + "}";
    out += " \"" + d.text + "\"";
    for (const scn::Token& t : d.tokens) out += " [" + std::to_string(t.code) + "]";
    if (d.bad) out += " bad @" + std::to_string(d.bad->column) + ": " + d.bad->reason;
    return out;
  }
  std::string operator()(const scn::Jump& j) const { return "jump " + std::to_string(j.target); }
  // The entries are printed as they stand in the line; splitting off label and number is
  // ReadChoice's work, tested further down.
  std::string operator()(const scn::Choice& c) const {
    std::string out = "choice";
    for (const std::string& e : c.entries) out += " " + e;
    return out;
  }
  std::string operator()(const scn::Condition& c) const {
    return "if " + std::to_string(c.kind) + " " + std::to_string(c.index) + " " + c.op + " " +
           std::to_string(c.value) + " -> " + std::to_string(c.target);
  }
  std::string operator()(const scn::Switch& s) const {
    std::string out = "switch " + std::to_string(s.kind);
    for (const std::string& e : s.entries) out += " " + e;
    return out;
  }
  std::string operator()(const scn::PartEnd& p) const { return "end " + std::to_string(p.n); }
  std::string operator()(const scn::FileSwitch& f) const {
    return "file " + std::to_string(f.part) + " " + std::to_string(f.line);
  }
  // Height and layout are strings and may be empty. The spaces between them are printed all the
  // same, so ".,1" reads as "sky . 1" with two spaces after it, and the expected text needs both.
  std::string operator()(const scn::Sky& s) const {
    return "sky " + s.name + " " + std::to_string(s.n) + " " + s.height + " " + s.layout;
  }
  std::string operator()(const scn::Scroll& s) const {
    return "scroll " + s.bg + " " + std::to_string(s.page) + " " + std::to_string(s.move) + " " +
           s.width;
  }
};

// Turns a line into one string: the statement through Describe, then each finding after " | ".
// Comparing that string checks the type, the printed fields and the findings together, so an
// unexpected finding fails a row too.
std::string Read(const std::string& line) {
  const scn::ScnLine read = scn::ReadLine(line);
  std::string out = std::visit(Describe{}, read.statement);
  for (const std::string& e : read.errors) out += " | " + e;
  return out;
}

// A face item without "&" takes its place in the line as its position: in "2&o", "4&C", "_" the
// third item gets 3, whatever the others name. The key is the first character and not the first
// byte, so "あいう" splits into "あ" and "いう". A bracket after a speaker's name gives the position
// key, and "[B]" also replaces the colour key where "[o]" leaves the name in it.
TEST(ScnLine, ReadsEachLineType) {
  const struct {
    const char* line;
    const char* reads;
  } cases[] = {
      {"1\t2,Morning,room1", "card 2|Morning|room1"},
      {"1\t5,Night,room2,extra", "card 5|Night|room2"},
      {"2\troom1", "bg room1"},
      {"2\t_[22 6]", "bg _ [22 6]"},
      {"2\ta[b]c[d]", "bg a[b]c [d]"},
      {"3\tAsmile\tBcalm", "faces 1:A/smile 2:B/calm"},
      {"3\t3&Nhappy[42 3]\t0[43 16]\t[44 3]", "faces 3:N/happy[42 3] 2:0/[43 16] 3:/[44 3]"},
      {"3\t2&o\t4&C\t_", "faces 2:=o! 4:=C 3:=_"},
      {"3\t1&あいう", "faces 1:あ/いう"},
      {"4\tA\tはい。", "speaker A/A/A \"はい。\""},
      {"4\tMika[o]\tx", "speaker Mika/o/Mika \"x\""},
      {"4\tMika[B]\tx", "speaker Mika/B/B \"x\""},
      {"4\t_\tx", "speaker //_ \"x\""},
      {"4\t/\tmore", "continuation \"more\""},
      {"4\t\tHello", "narration \"Hello\""},
      {"4\tA\t", "narration \"\""},  // a speaker without text shows an empty line
      {"4\tA", "narration \"\""},
      {"4\tA\t[16 1]Hi[1 3 = 1][20 room2]",
       "speaker A/A/A {16} \"Hi[1 3 = 1][20 room2]\" [1] [20]"},
      {"4\tA\t[16 1]", "speaker A/A/A \"[16 1]\" [16]"},  // no text after it: no directive
      {"5\t12", "jump 12"},
      {"5\t-3", "jump -3"},
      {"6\tyes&3#no&4", "choice yes&3 no&4"},
      {"7\t1\t3\t= 1\t40", "if 1 3 = 1 -> 40"},
      {"7\t3\tx\t= 1\t40", "if 3 0 = 1 -> 40"},  // kind 3 warns in play, index unchecked
      {"8\t1\t10#20#30", "switch 1 10 20 30"},
      {"9\t1", "end 1"},
      {"9\t3", "end 3"},
      {"9\t4", "end 4"},
      {"10\t1\t250", "file 1 250"},
      {"11\t.,1", "sky . 1  "},
      {"11\tdusk,0,2,5", "sky dusk 0 2 5"},
      {"25\tbgW,1,4,3", "scroll bgW 1 4 3"},
      {"25\t.,2,9", "scroll . 2 9 "},  // a kept wide background needs no width
      // Kept names: "#" and "," become spaces, and each is a finding.
      {"1\t2,Spring#Night,room1",
       "card 2|Spring Night|room1 | \"#\" in the scene name replaced by a space: Spring#Night"},
      {"2\troom#1", "bg room 1 | \"#\" or \",\" in the background replaced by a space: room#1"},
      {"3\t1&Asmi,le",
       "faces 1:A/smi le | \"#\" or \",\" in a face item replaced by a space: Asmi,le"},
      {"11\tsk#y,1", "sky sk y 1   | \"#\" or \",\" in the sky replaced by a space: sk#y"},
  };
  // EXPECT lets the remaining rows run after a failure, and the line is printed to tell which row
  // it was.
  for (const auto& c : cases) EXPECT_EQ(Read(c.line), c.reads) << c.line;
}

// Columns count from 1 over the whole line, so the arguments start at 3 after a one-digit type and
// at 4 after a two-digit one. The column is that start even if a later argument is at fault: the
// index "20" of the condition is reported at 3. A number too large for an integer gets the same
// message as a word, as "99999999999" does.
TEST(ScnLine, MalformedLinesSayWhyAndWhere) {
  const struct {
    const char* line;
    const char* reads;
  } cases[] = {
      {"", "malformed @1: not a line type, a tab and arguments"},
      {"4\t", "malformed @1: not a line type, a tab and arguments"},
      {"x\tfoo",
       "malformed @1: not a line type, a tab and arguments: the line type \"x\" is not a number"},
      {"13\tx", "malformed @4: unknown line type 13"},
      {"1\t2,Morning", "malformed @3: a title card needs number, scene name and background"},
      {"1\tx,a,b", "malformed @3: title card number \"x\" is not a number"},
      {"5\tsoon", "malformed @3: jump target \"soon\" is not a line number"},
      {"5\t99999999999", "malformed @3: jump target \"99999999999\" is not a line number"},
      {"7\t1\t3\t=1",
       "malformed @3: a condition needs kind, index, operator and value, and a line"},
      {"7\t1\t20\t= 1\t4", "malformed @3: index \"20\" is outside 0 to 19"},
      {"8\tx\t1#2", "malformed @3: the switch kind \"x\" is not a number"},
      {"9\t0", "malformed @3: unknown part end 0"},
      {"9\t5", "malformed @3: unknown part end 5"},
      {"9\t7", "malformed @3: unknown part end 7"},
      {"10\t3\t0", "malformed @4: part 3 is not 0, 1 or 2"},
      {"10\t1", "malformed @4: a file switch needs a part and a line number"},
      {"11\tdusk,0,2", "malformed @4: sky line 0 needs name, 0, height and layout"},
      {"11\tdusk", "malformed @4: a sky line needs a name and a number"},
      {"25\tbgW,1,4", "malformed @4: a scroll line needs background, page, move and width"},
      {"25\tbgW,x,4,3", "malformed @4: scroll page or move is not a number"},
      {"25\t.,2147483640,4", "malformed @4: scroll page or move is out of range"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.line), c.reads) << c.line;
}

// Reading stops at the first bad item or token, so the "Cx" after "9&B" is missing from the
// result. The column is that of the bad part itself: in the first row "A" is at 3 and "9" at 6.
// Dialogue keeps its whole text, bad token included, but a bad directive at the front leaves the
// text empty. A name box position out of range is only a finding: the directive stays and the line
// is not bad.
TEST(ScnLine, APartlyMalformedLineKeepsWhatComesBefore) {
  const struct {
    const char* line;
    const char* reads;
  } cases[] = {
      // Face items before the bad one stay; the column points at the item.
      {"3\tAx\t9&B\tCx", "faces 1:A/x bad @6: stage position 9 is outside 0 to 5"},
      {"3\tAx\tBx\tCx\tDx\tEx\tFx",
       "faces 1:A/x 2:B/x 3:C/x 4:D/x 5:E/x bad @18: a sixth face item without a position: Fx"},
      {"3\tA[4x]", "faces bad @3: face effect [4x] is not an effect and a motion number"},
      {"3\t[44 5]", "faces bad @3: the Neko layout takes 1 to 4 faces, not 5"},
      // Tokens before the bad one stay; the column points at its "[".
      {"4\tA\tab[1 3 = 1]c[2 0 = 5]",
       "speaker A/A/A \"ab[1 3 = 1]c[2 0 = 5]\" [1] bad @17: parameter change \"5\" is not a sign "
       "and a number"},
      {"4\tA\tab[x]", "speaker A/A/A \"ab[x]\" bad @7: token [x] has no numeric code"},
      {"4\tA\tab[1 3", "speaker A/A/A \"ab[1 3\" bad @7: \"[\" without a closing \"]\""},
      {"4\t_\t[1 3 = 256]",
       "speaker //_ \"[1 3 = 256]\" bad @5: flag value \"256\" is outside 0 to 255"},
      {"4\t_\t[2 20 = +1]", "speaker //_ \"[2 20 = +1]\" bad @5: index \"20\" is outside 0 to 19"},
      {"4\t_\t[4 soon]", "speaker //_ \"[4 soon]\" bad @5: wait \"soon\" is not a number"},
      {"4\t_\t[15 5]", "speaker //_ \"[15 5]\" bad @5: system flag \"5\" is outside 0 to 4"},
      {"4\t_\t[7 A]", "speaker //_ \"[7 A]\" bad @5: token [7 A] needs who and kind"},
      {"4\t_\t[16 x]y", "speaker //_ \"\" bad @5: window place \"x\" is not a number"},
      // A backdrop command is read as its opcode reads it.
      {"4\t_\t[26 x]",
       "speaker //_ \"[26 x]\" bad @5: stage command [26 x]: argument 1 is not a number"},
      {"4\t_\t[27 0 sky]",
       "speaker //_ \"[27 0 sky]\" bad @5: stage command [27 0 sky]: argument 3 is missing"},
      {"4\t_\t[24 mos,a 10 20]",
       "speaker //_ \"[24 mos,a 10 20]\" bad @5: stage command [24 mos a 10 20]: argument 2 is not "
       "a number | \"#\" or \",\" in a stage command replaced by a space: 24 mos,a 10 20"},
      {"4\t_\t[20 room#2]x",
       "speaker //_ \"[20 room#2]x\" [20] | \"#\" or \",\" in a stage command replaced by a space: "
       "20 room#2"},
      {"4\t_\t[16 9]x", "speaker //_ {16} \"x\" | name box position 9 is outside 1 to 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.line), c.reads) << c.line;
}

TEST(ScnLine, TokensCarryTheirFields) {
  std::vector<std::string> errors;
  // The text is handed over without type and speaker, so positions in it count from its own first
  // character.
  const scn::Dialogue d =
      scn::ReadDialogueText("[1 3 = 7][2 0 = --4][4 2.7][7 A heart][20 room2]", errors);
  // An ASSERT, because the lines below index five tokens.
  ASSERT_EQ(d.tokens.size(), 5u);
  EXPECT_EQ(d.tokens[0].index, 3);
  EXPECT_EQ(d.tokens[0].value, 7);
  // Only the product is checked, so the test does not fix how the two minus signs are shared
  // between sign and value.
  EXPECT_EQ(d.tokens[1].sign * d.tokens[1].value, 4);  // "--4" raises by 4
  // A wait may have a fraction, which must not be cut off to 2.
  EXPECT_FLOAT_EQ(d.tokens[2].ticks, 2.7f);
  EXPECT_EQ(d.tokens[3].who + "|" + d.tokens[3].what, "A|heart");
  EXPECT_EQ(d.tokens[4].inner, "20 room2");
  // The positions count from 0: the four tokens before take 9, 11, 7 and 11 characters, so the
  // last "[" is at 38. The end is one past the closing bracket, 38 + 10 = 48.
  EXPECT_EQ(d.tokens[4].at, 38u);
  EXPECT_EQ(d.tokens[4].end, 48u);
  EXPECT_TRUE(errors.empty());
}

// The entry is split at its last "&", so "a&b&7" has the label "a&b". A leading "#" makes the
// button dark, is dropped from the label and adds 100 to the number: "#No&4" gives 104. The sum
// has to fit an integer as well: 2147483600 + 100 is above 2147483647, so that entry is refused
// although its own number would fit. Spaces around the number are allowed.
TEST(ScnLine, ChoiceEntries) {
  const struct {
    const char* entry;
    bool ok;
    const char* label;
    int num;
    bool dark;
  } cases[] = {
      {"Yes&3", true, "Yes", 3, false},
      {"#No&4", true, "No", 104, true},
      {"a&b&7", true, "a&b", 7, false},
      {"y& 8 ", true, "y", 8, false},
      {"bad", false, "", 0, false},
      {"", false, "", 0, false},
      {"x&", false, "", 0, false},
      {"&5", false, "", 0, false},  // an empty label is no button
      {"n&99999999999", false, "", 0, false},
      {"#d&2147483600", false, "", 0, false},  // the dark button's line leaves the integers
  };
  for (const auto& c : cases) {
    const auto choice = scn::ReadChoice(c.entry);
    // An ASSERT, so that an entry read against expectation ends the test here; a refused one has
    // no fields to compare and is passed over below.
    ASSERT_EQ(choice.has_value(), c.ok) << c.entry;
    if (!choice) continue;
    EXPECT_EQ(choice->label, c.label) << c.entry;
    EXPECT_EQ(choice->num, c.num) << c.entry;
    EXPECT_EQ(choice->dark, c.dark) << c.entry;
  }
}

// The parts are separated by dots and three are needed: with one or two the result is empty, not a
// partly filled set of layers.
TEST(ScnLine, ExpressionLayers) {
  const auto layers = scn::ReadLayers("sad.e2.m3");
  ASSERT_TRUE(layers);
  EXPECT_EQ(layers->base + "|" + layers->e + "|" + layers->m, "sad|e2|m3");
  EXPECT_FALSE(scn::ReadLayers("sad"));
  EXPECT_FALSE(scn::ReadLayers("sad.e2"));
}

}  // namespace
