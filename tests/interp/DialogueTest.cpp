// Dialogue lines: the text chunks, pauses and bracket tokens, the name box and the skip state.
#include <gtest/gtest.h>

#include "platform/Settings.h"
#include "tests/interp/InterpWorld.h"

namespace {

// Each row feeds one line of text to ScnNewLine and compares the whole presentation queue, order
// included. The first and sixth rows show that punctuation at the very end of the text queues no
// pause, while the same character before more text does. A window directive such as [16 1] is
// queued when it stands alone but is missing from the queue when text follows it.
TEST(Dialogue, TextBecomesChunksPausesAndTokens) {
  const struct {
    const char* text;
    // A "#n" entry is a pause or wait, a "$code arguments" entry is a token to run later, and the
    // rest are text chunks. "$0 -1" closes the queue in every row.
    Lines queued;
  } cases[] = {
      {"はい。", {"は", "い", "。", "$0 -1"}},
      {"はい、そう", {"は", "い", "、", "#5", "そ", "う", "$0 -1"}},
      {"a#b", {"a", "\n", "b", "$0 -1"}},
      {"[4 30]", {"#30", "$0 -1"}},
      {"[4 2.7]", {"#2", "$0 -1"}},
      {"[20 room2][12][22 6]", {"$20 room2", "$12", "$22 6", "$0 -1"}},
      {"[16 1]", {"$16 1", "$0 -1"}},
      {"[16 1]Hi", {"H", "i", "$0 -1"}},
      {"", {"$0 -1"}},
      {"Lx", {"L", "a", "x", "$0 -1"}},            // a label expands to its characters
      {"a…b", {"a", "#7", "b", "$0 -1"}},          // an empty label keeps its pause
      {"😀。x", {"😀", "。", "#15", "x", "$0 -1"}},  // one chunk per code point
      // Every pausing character with its pause; look-alikes ("." "~" "!" "?" "-") do not pause.
      {"。a、b〜c―d！e？f♡g.~!?-",
       {"。", "#15", "a",   "、", "#5", "b",   "〜", "#8", "c", "―", "#7", "d", "！",   "#11",
        "e",  "？",  "#15", "f",  "♡",  "#20", "g",  ".",  "~", "!", "?",  "-", "$0 -1"}},
      {"a\xFF", {"a", "\uFFFD", "$0 -1"}},  // a broken byte is not passed on
      {"[7 A sw]", {"$7 -174 sw A", "$0 -1"}},
      {"[7 Z sw]x", {"x", "$0 -1"}},  // nobody to mark: logged, nothing queued
  };
  for (const auto& c : cases) {
    // A fresh world per row keeps the queue and stage of one case out of the next.
    InterpWorld w;
    // A has to be on stage for [7 A sw] to resolve to the queued -174; Z is left off, so its token
    // is dropped and the text after it still plays.
    w.sv().SetFace(1, "A");
    w.scn().ScnNewLine(c.text);
    EXPECT_EQ(w.Queued(), c.queued) << c.text;
  }
}

// From the normal pauses 5 and 15, slow doubles to 10 and 30, fast halves and rounds up to 3 and
// 8, and instant queues no pause at all. The explicit [4 4] stays "#4" at every speed.
TEST(Dialogue, TheTextSpeedScalesThePausesAfterPunctuationButNotTheWaitTokens) {
  // playerSettings() hands out shared settings by reference, so a copy is kept and put back after
  // the loop; otherwise the last speed, "instant", would leak into later tests of the same
  // process.
  const plat::Settings before = plat::playerSettings();
  const struct {
    const char* speed;
    Lines queued;
  } cases[] = {
      {"slow", {"a", "、", "#10", "b", "。", "#30", "#4", "c", "$0 -1"}},
      {"normal", {"a", "、", "#5", "b", "。", "#15", "#4", "c", "$0 -1"}},
      {"fast", {"a", "、", "#3", "b", "。", "#8", "#4", "c", "$0 -1"}},
      {"instant", {"a", "、", "b", "。", "#4", "c", "$0 -1"}},
  };
  for (const auto& c : cases) {
    plat::playerSettings().textSpeed = c.speed;
    InterpWorld w;
    w.scn().ScnNewLine("a、b。[4 4]c");
    EXPECT_EQ(w.Queued(), c.queued) << c.speed;
  }
  plat::playerSettings() = before;
}

// 30 becomes 15, and 2.7 becomes 1 whether the fraction is cut before or after halving.
TEST(Dialogue, WaitsAreHalvedOnIos) {
  InterpWorld w;
  w.input.platform = plat::PlatformKind::Ios;
  w.Frame(0);
  w.scn().ScnNewLine("[4 30][4 2.7]");
  EXPECT_EQ(w.Queued(), (Lines{"#15", "#1", "$0 -1"}));
}

// These tokens take effect while the line is read, which is why the queue ends up with nothing but
// its closing entry.
TEST(Dialogue, FlagParameterAndSystemFlagTokens) {
  InterpWorld w;
  w.sv().Parms[0] = 10;
  LogCapture log;
  // The parameter change is logged at diagnostic level, so that level is forced on just for this
  // line and switched off again before the checks.
  plat::forceDiagnosticLog(true);
  w.scn().ScnNewLine("[1 3 = 1][2 0 = +5][3 1 = -5][15 4][2 2 = --4]");
  plat::forceDiagnosticLog(false);
  EXPECT_EQ(w.sv().Flags[3], 1);
  EXPECT_EQ(w.sv().Parms[0], 15);
  EXPECT_EQ(log.count(plat::LogLevel::Diagnostic, "Param 1 5 : 10 → 15"), 1);
  EXPECT_EQ(w.sv().Parms[1], -5);
  // "--4" reads as the sign "-" followed by the number -4, so 0 - (-4) gives 4.
  EXPECT_EQ(w.sv().Parms[2], 4);  // lowered by −4
  EXPECT_EQ(Save::Instance().SysFlg[4], 1);
  EXPECT_EQ(w.Queued(), (Lines{"$0 -1"}));
  // The capture keeps collecting over both lines, so the zero here shows that the warning counted
  // below comes from the +2040 alone.
  EXPECT_EQ(log.count(plat::LogLevel::Warning, "beyond what a save keeps"), 0);
  w.scn().ScnNewLine("[2 0 = +2040]");
  // 15 + 2040 = 2055 stays in play unclamped; exceeding the range a save can hold brings a warning
  // and not an error.
  EXPECT_EQ(w.sv().Parms[0], 2055);
  EXPECT_EQ(log.count(plat::LogLevel::Warning, "beyond what a save keeps"), 1);
}

// A bad token ends the reading of the line: chunks queued before it remain, the closing "$0 -1" is
// never added, one error is logged and the menu comes back so the player is not left stuck.
TEST(Dialogue, MalformedTokensStopThePresentation) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"ab[4 30", "\"[\" without a closing \"]\""},
      {"ab[x]", "token [x] has no numeric code"},
      {"ab[4 soon]", "wait \"soon\" is not a number"},
      {"ab[1 3 = 256]", "flag value \"256\" is outside 0 to 255"},
      {"ab[1 20 = 1]", "index \"20\" is outside 0 to 19"},
      {"ab[2 0 = 5]", "parameter change \"5\" is not a sign and a number"},
      {"ab[2 99 = +1]", "index \"99\" is outside 0 to 19"},
      {"ab[15 5]", "system flag \"5\" is outside 0 to 4"},
      {"ab[7 A]", "token [7 A] needs who and kind"},
      {"ab[1 3]", "the token needs \"index = value\""},
      {"[16 x]cd", "window place \"x\" is not a number"},
  };
  for (const auto& [text, says] : cases) {
    InterpWorld w;
    // With A on stage, [7 A] can fail only for its missing kind and not for an absent character.
    w.sv().SetFace(1, "A");
    // The menu starts hidden, so finding it shown at the end proves that the error brought it
    // back.
    w.common().DispMenuBtn(false);
    LogCapture log;
    w.scn().ScnNewLine(text);
    // The window directive is handled before any chunk is queued, so its failure leaves even the
    // following "cd" out. The conversion to std::string makes this a comparison of text and not of
    // pointers.
    if (std::string(text) == "[16 x]cd") {
      EXPECT_TRUE(w.Queued().empty()) << text;
    } else {
      EXPECT_EQ(w.Queued(), (Lines{"a", "b"})) << text;
    }
    EXPECT_EQ(w.NewErrors(), 1) << text;
    EXPECT_EQ(log.errorsContaining(std::string(" error: ") + says), 1) << log.text();
    EXPECT_TRUE(w.MenuShown()) << text;
  }
}

// The line being played is already read and another dialogue line follows, which would normally
// allow skipping; [13] overrides that with -1.
TEST(Dialogue, NoSkipTokenHidesMenuAndSkipButton) {
  InterpWorld w;
  // Shown first, so that the hidden menu below is the token's doing.
  w.common().DispMenuBtn(true);
  w.MarkRead({1, 2});
  w.Play({"4\t_\tx", "4\t_\ty[13]", "4\t_\tz"}, 1);
  EXPECT_EQ(w.scn().IsSkipOk, -1);
  EXPECT_FALSE(w.MenuShown());
  EXPECT_FALSE(w.Obj("BtnSkip").activeSelf());
}

// One world takes all the directives in turn, so each check also depends on what the earlier ones
// left in place.
TEST(Dialogue, WindowDirectivesMoveAndRecolour) {
  InterpWorld w;
  w.scn().ScnNewLine("[16 2]x");
  EXPECT_EQ(w.Obj("SerifuWaku").rect.anchoredPosition, (plat::Vec2{0, 310}));
  EXPECT_EQ(w.Obj("SerifuWaku").rect.sizeDelta, (plat::Vec2{450, 150}));
  EXPECT_EQ(w.Obj("Serifu").rect.anchoredPosition, (plat::Vec2{25, -70}));
  EXPECT_EQ(w.Obj("TalkWaku").rect.anchoredPosition, (plat::Vec2{250, 220}));
  EXPECT_EQ(w.Obj("NxtBtn").rect.anchoredPosition, (plat::Vec2{0, 273}));
  w.scn().ScnNewLine("[16 0]x");
  EXPECT_EQ(w.Obj("SerifuWaku").rect.anchoredPosition, (plat::Vec2{0, -341}));
  // Place 0 moves the window but not the name box, which is still where place 2 put it. Numbers
  // from 1 up also choose a name box position, hence the error for 9 below.
  EXPECT_EQ(w.Obj("TalkWaku").rect.anchoredPosition, (plat::Vec2{250, 220}));
  LogCapture log;
  w.scn().ScnNewLine("[16 9]x");  // no name box place 9: logged, the window still moves
  EXPECT_EQ(w.Obj("SerifuWaku").rect.anchoredPosition, (plat::Vec2{0, 310}));
  EXPECT_EQ(w.NewErrors(), 1);
  EXPECT_EQ(log.errorsContaining(" error: name box position 9 is outside 1 to 5"), 1) << log.text();
  w.scn().ScnNewLine("[14 B]x");
  EXPECT_EQ(w.Obj("Serifu").text()->color, (plat::Color{0, 0, 128 / 255.f, 1}));
  // The sprite has to follow the text colour, so it is compared with the text and not with a
  // second copy of the numbers.
  EXPECT_EQ(w.Obj("urokoImg").sprite()->color, w.Obj("Serifu").text()->color);
}

// The field is either a character key or a name with a position key in brackets. The bracketed key
// decides where the box stands, and B's text colour wins over Mika's own; with "o" Mika's own
// colour is used, and the unknown Zed gets the default one.
TEST(Dialogue, SpeakerFieldPlacesNameBoxAndText) {
  const struct {
    const char* speaker;
    bool boxShown;
    const char* name;
    plat::Vec2 boxAt;
    plat::Color textColor;
  } cases[] = {
      {"A", true, "Alice", {250, -216}, {0, 1, 0, 1}},  // A stands at 2
      {"Mika[o]", true, "Mika", {-292, -480}, {0x40 / 255.f, 0x50 / 255.f, 0x60 / 255.f, 1}},
      {"Mika[B]", true, "Mika", {-250, -216}, {0, 0, 128 / 255.f, 1}},
      {"Zed[o]", true, "Zed", {-292, -480}, {0xEE / 255.f, 0xEE / 255.f, 0xEE / 255.f, 1}},
      {"_", false, "", {0, 0}, {0xEE / 255.f, 0xEE / 255.f, 0xEE / 255.f, 1}},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    w.sv().SetFace(2, "A");
    w.sv().SetFace(1, "B");
    w.sv().SetFace(4, "o");
    w.Play({std::string("4\t") + c.speaker + "\thello"});
    const plat::SceneObject& box = w.Obj("TalkWaku");
    EXPECT_EQ(box.activeSelf(), c.boxShown) << c.speaker;
    EXPECT_EQ(w.Obj("Talk").text()->text, c.name) << c.speaker;
    // The row without a box holds only a filler position, so the place is compared only when the
    // box is shown.
    if (c.boxShown) {
      EXPECT_EQ(box.rect.anchoredPosition, c.boxAt) << c.speaker;
    }
    EXPECT_EQ(w.Obj("Serifu").text()->color, c.textColor) << c.speaker;
    EXPECT_TRUE(w.Obj("SerifuWaku").activeSelf()) << c.speaker;
  }
}

TEST(Dialogue, ASpeakerWhoStandsNowhereGetsTheBoxAtThePlaceOfNoPosition) {
  const plat::Color fallback{1, 1, 1, 1};  // the "?" entry's name colour
  const struct {
    const char* speaker;
    bool placeholder;  // "o" stands at 4
    const char* name;
    plat::Vec2 boxAt;
    plat::Color nameColor;
  } cases[] = {
      {"Z", false, "Z", {0, 0}, fallback},
      {"Zed[Q]", false, "Zed", {0, 0}, fallback},
      {"Mika[o]", false, "Mika", {0, 0}, {0x10 / 255.f, 0x20 / 255.f, 0x30 / 255.f, 1}},
      {"Mika[.]", false, "Mika", {0, 0}, {0x10 / 255.f, 0x20 / 255.f, 0x30 / 255.f, 1}},
      {"Mika[o]", true, "Mika", {-292, -480}, {0x10 / 255.f, 0x20 / 255.f, 0x30 / 255.f, 1}},
      {"Z", true, "Z", {-292, -480}, fallback},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    w.sv().SetFace(1, "B");
    if (c.placeholder) w.sv().SetFace(4, "o");
    LogCapture log;
    plat::forceDiagnosticLog(true);
    // B speaks first from position 1, so the box has already been placed and animated once. A box
    // at 0,0 afterwards was therefore moved there and not merely left untouched.
    w.Begin({"4\tB\tbefore", std::string("4\t") + c.speaker + "\tafter", "4\t_\tend"}, {});
    ASSERT_TRUE(w.PlayTo(1)) << c.speaker;
    plat::forceDiagnosticLog(false);
    const plat::SceneObject& box = w.Obj("TalkWaku");
    EXPECT_TRUE(box.activeSelf()) << c.speaker;
    EXPECT_EQ(w.Obj("Talk").text()->text, c.name) << c.speaker;
    EXPECT_EQ(w.Obj("Talk").text()->color, c.nameColor) << c.speaker;
    EXPECT_EQ(box.rect.anchoredPosition, c.boxAt) << c.speaker;
    EXPECT_EQ(box.animator()->plays, 2) << c.speaker;  // a new speaker: the box widens again
    // Nobody to speak for: the log names the file and line of the dialogue line.
    const bool nowhere = !c.placeholder && std::string(c.speaker) != "Mika[.]";
    // The bool compares as 1 or 0: the message must appear exactly once or not at all. "Mika[.]"
    // also gets the box at 0,0 but logs nothing. The ":2:" is line index 1 counted from one.
    EXPECT_EQ(log.count(plat::LogLevel::Diagnostic, ":2: debug: 喋る人が見つからない:"), nowhere)
        << c.speaker;
    EXPECT_EQ(w.NewErrors(), 0) << c.speaker;
  }
}

TEST(Dialogue, NameBoxAnimatesOnlyWhenTheSpeakerChanges) {
  InterpWorld w;
  w.sv().SetFace(1, "A");
  w.sv().SetFace(2, "B");
  // Held by reference, so each later check reads the live play counter.
  const plat::Animator& wide = *w.Obj("TalkWaku").animator();
  w.Play({"4\tA\tone", "4\tA\ttwo", "4\tB\tthree"});
  EXPECT_EQ(wide.plays, 1);
  w.Run(1);
  EXPECT_EQ(wide.plays, 1);
  w.Run(2);
  EXPECT_EQ(wide.plays, 2);
  EXPECT_EQ(wide.state, "Wide");
  EXPECT_EQ(w.Obj("Serifu").rect.anchoredPosition, (plat::Vec2{36, -18}));
}

TEST(Dialogue, ContinuationAndSpeakerlessLines) {
  InterpWorld w;
  w.sv().SetFace(1, "A");
  // The text on screen is set by hand, standing for the previous line; the continuation must carry
  // it over with a line break before its own chunks.
  w.game().serifu->text = "first";
  w.Play({"4\t/\tsecond"});
  EXPECT_EQ(w.anim().Scn, "first\n");
  w.Play({"4\t\tnarration"});
  EXPECT_FALSE(w.Obj("TalkWaku").activeSelf());
  EXPECT_EQ(w.Obj("Talk").text()->text, "");
  EXPECT_EQ(w.Queued().front(), "n");
}

// The middle line names nobody, so the box and its name have to come from the line before it,
// whether that showed a box or hid it.
TEST(Dialogue, AContinuationKeepsTheNameBoxAsTheLineBeforeLeftIt) {
  const struct {
    const char* before;
    bool box;
  } cases[] = {
      {"4\tA\tspoken", true},
      {"4\t\tnarrated", false},
      {"4\t_\tunnamed", false},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    w.sv().SetFace(1, "A");
    w.Begin({c.before, "4\t/\tmore", "4\t_\tend"}, {});
    ASSERT_TRUE(w.PlayTo(1)) << c.before;
    EXPECT_EQ(w.Obj("TalkWaku").activeSelf(), c.box) << c.before;
    EXPECT_EQ(w.Obj("Talk").text()->text, c.box ? "Alice" : "") << c.before;
  }
}

TEST(Dialogue, ASpeakerWithoutTextShowsAnEmptyLineAndWaits) {
  // The text field may be empty or absent altogether; both forms must behave alike.
  for (const char* line : {"4\tA\t", "4\tA"}) {
    InterpWorld w;
    w.sv().SetFace(1, "A");
    w.Begin({"4\tA\tbefore", line, "4\t_\tafter"}, {});
    // Playing the first line puts A's box and text up, so the checks below show that the empty
    // line cleared them.
    ASSERT_TRUE(w.PlayTo(0));
    ASSERT_TRUE(w.PlayTo(1)) << line;  // no halt: the line waits for the tap
    EXPECT_EQ(w.Serifu(), "") << line;
    EXPECT_FALSE(w.Obj("TalkWaku").activeSelf()) << line;
    EXPECT_EQ(w.NewErrors(), 0) << line;
  }
}

// A read line turns skipping from 0 to 1 and an unread one turns it from 1 to 0. A choice right
// after a read line keeps it at 0, and state 2 survives even an unread line. The button stays
// visible in all four cases.
TEST(Dialogue, SkipStateFollowsTheReadFlagsAndChoices) {
  const struct {
    Lines lines;
    std::vector<int> read;
    int before, after;
  } cases[] = {
      {{"4\t_\tx", "4\t_\tread", "4\t_\ty"}, {1}, 0, 1},
      {{"4\t_\tx", "4\t_\tunread", "4\t_\ty"}, {}, 1, 0},
      {{"4\t_\tx", "4\t_\tread", "6\ta&0"}, {1}, 0, 0},  // a choice follows
      {{"4\t_\tx", "4\t_\tfast", "4\t_\ty"}, {}, 2, 2},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    w.MarkRead(c.read);
    // Set before Play, because the new state is worked out from the old one when the line starts.
    w.scn().IsSkipOk = c.before;
    w.Play(c.lines, 1);
    EXPECT_EQ(w.scn().IsSkipOk, c.after) << c.lines[1];
    EXPECT_TRUE(w.Obj("BtnSkip").activeSelf()) << c.lines[1];
  }
}

TEST(Dialogue, TalkIchiFindsTheSpeakerOrThePlaceholder) {
  InterpWorld w;
  // "N" and the empty key give position 3 even on an empty stage, while another absent key gives
  // -1 until a placeholder "o" is there to take its place.
  EXPECT_EQ(w.scn().TalkIchi("N"), 3);
  EXPECT_EQ(w.scn().TalkIchi(""), 3);
  EXPECT_EQ(w.scn().TalkIchi("Q"), -1);
  w.sv().SetFace(2, "o");
  w.sv().SetFace(5, "H");
  EXPECT_EQ(w.scn().TalkIchi("Q"), 2);
  // H at 5 answers for A and is preferred to the placeholder at 2.
  EXPECT_EQ(w.scn().TalkIchi("A"), 5);
}

// A slot saved while a line with a parameter token is on screen is resumed by playing that line
// again, so it stores the parameters as they were before the line's tokens.
TEST(Dialogue, ASlotSavedOnALineStoresTheParametersFromBeforeItsTokens) {
  InterpWorld w;
  w.sv().Parms[0] = 10;
  w.Play({"4\tA\tHello[2 0 = +5]", "4\tA\tBye"});
  ASSERT_EQ(w.sv().Parms[0], 15);
  w.sv().SaveName = "Room";
  // Resuming slot 0 plays the line again: the stored 10 becomes 15 once more, whereas a stored 15
  // would grow to 20.
  w.sv().DataSave(0, w.scn().CurrentSavePoint());
  EXPECT_EQ(Save::Instance().UnitsDt[0].Ln, 0);
  EXPECT_EQ(Save::Instance().UnitsDt[0].Parms[0], 10);
  EXPECT_EQ(w.sv().Parms[0], 15);  // play goes on with the line's tokens applied

  w.Run(1);  // the next line has no tokens of its own: its save keeps the parameters
  w.sv().DataSave(1, w.scn().CurrentSavePoint());
  EXPECT_EQ(Save::Instance().UnitsDt[1].Parms[0], 15);
}

}  // namespace
