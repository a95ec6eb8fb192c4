// The line interpreter: what each line type queues and records, jumps, and the halts.
#include <gtest/gtest.h>

#include "tests/interp/InterpWorld.h"

namespace {

// A scene change does not run on into the next line. It queues its commands and ends with "$0 2",
// the index of the line to continue from, so the text "never" stays out of the queue. In types 11
// and 25 a "." as the name queues no "$20", which keeps the current background. In type 25 the
// second and third fields are queued with 10 added: "bgA,2,3,3" gives "$27 12" and "$28 13".
TEST(Interpreter, SceneChangeLinesQueueTheirCommandsAndTheirContinuation) {
  const struct {
    const char* line;
    Lines queued;
  } cases[] = {
      {"1\t2,Morning,room1",
       {"$22 3", "#29", "$20 room1", "$21 2,Morning", "$22 2", "#90", "$22 4", "#35", "$21 ",
        "$22 0", "$0 2"}},
      {"1\t5,Night,room2",
       {"$22 3", "#29", "$20 room2", "$21 2,Night", "$22 2", "#90", "$22 4", "#35", "$21 ", "$22 0",
        "#40", "$0 2"}},
      {"2\t_[22 6]", {"$22 3", "#30", "$22 6", "$22 1", "#23", "$22 0", "$0 2"}},
      {"2\tbgA", {"$22 3", "#30", "$20 bgA", "$27 6", "$22 1", "#23", "$22 0", "$0 2"}},
      {"11\tdusk,0,2,3", {"$22 4", "#29", "$27 0 dusk 2", "$27 3", "$22 1", "#29", "$0 2"}},
      {"11\t.,1", {"$27 0 sky 1", "$27 1", "$28 1", "#68", "$27 2", "$0 2"}},
      {"11\tbgB,2", {"$27 2", "$20 bgB", "$28 2", "#68", "$27 1", "$0 2"}},
      {"11\tbgB,3", {"$27 1", "$28 1", "#160", "$20 bgB", "$28 2", "#50", "$27 1", "$0 2"}},
      {"11\tstars,4", {"$27 0 stars 2", "$27 4", "$28 4", "#130", "$27 5", "$0 2"}},
      {"11\tstars,7", {"$0 2"}},
      {"25\t.,2,9,3", {"$27 12", "$28 19", "$27 12", "$0 2"}},
      {"25\t.,1,4", {"$27 11", "$28 14", "#70", "$27 12", "$0 2"}},  // no width needed
      {"25\tbgA,0,4,3",
       {"$22 3", "#29", "$20 bgA", "$26 3", "$27 10", "$28 14", "#70", "$27 11", "$22 1", "#29",
        "$0 2"}},
      {"25\tbgA,2,3,3",
       {"$22 3", "#29", "$20 bgA", "$26 3", "$27 12", "$28 13", "#70", "$27 11", "$22 1", "#29",
        "$0 2"}},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    // Starting at index 1 shows that the continuation is counted from the line itself: 1 + 1 = 2,
    // both in "$0 2" and in the record.
    w.Play({"4\tA\tbefore", c.line, "4\tA\tnever"}, 1);
    EXPECT_EQ(w.Queued(), c.queued) << c.line;
    EXPECT_EQ(w.sv().Ln, 2) << c.line;
    EXPECT_EQ(w.NewErrors(), 0) << c.line;
  }
}

TEST(Interpreter, TitleCardRecordsTheSceneAndClearsTheStage) {
  InterpWorld w;
  // Leftovers of an earlier scene, set so that the checks below can tell a reset from a default.
  // They are gone as soon as the line is interpreted, before any queued command plays.
  w.sv().Bg.Dir = 2;
  w.sv().SetFace(1, "A");
  w.Face(1).setActive(true);
  LogCapture log;
  w.Play({"1\t1,Room #3,bg,1", "4\tA\tx"});
  EXPECT_EQ(w.sv().SaveName, "Room  3");  // a "#" would split the save record
  EXPECT_EQ(w.sv().Bg.Dir, 0);
  EXPECT_EQ(w.sv().FaceAt(1), "");
  EXPECT_FALSE(w.Face(1).activeSelf());
  EXPECT_EQ(w.NewErrors(), 1);
  EXPECT_EQ(log.errorsContaining("scn1_c:1: error: \"#\" in the scene name replaced by a space: "
                                 "Room #3"),
            1)
      << log.text();
}

TEST(Interpreter, NamesThatASaveKeepsLoseTheirSeparators) {
  InterpWorld w;
  LogCapture log;
  w.Play({"2\tbg,1#x", "4\tA\tx"});
  // Type 2 takes its text as one background name, so the comma is no field separator here and
  // becomes a space like the "#". Both replacements together make one error, and the world has a
  // picture "bg/bg 1 x" for the result.
  EXPECT_EQ(w.Queued()[2], "$20 bg 1 x");
  EXPECT_EQ(w.NewErrors(), 1);
  EXPECT_EQ(log.errorsContaining("scn1_c:1: error: \"#\" or \",\" in the background replaced by a "
                                 "space: bg,1#x"),
            1)
      << log.text();
}

TEST(Interpreter, TokensKeepSeparatorsOutOfTheBackgroundRecordToo) {
  const struct {
    const char* line;
    bool halts;
  } cases[] = {
      {"4\t_\t[20 room#2]x", false},        // the background is "room", as "$20 room 2" reads
      {"4\t_\t[24 mos,a 10 20]x", true},    // the space leaves no number for x
      {"4\t_\t[27 0 sky,x 1]x", true},      // nor for the height
      {"2\troom1[24 mos,a 10 20]", false},  // the overlay command fails when it plays
  };
  for (const auto& c : cases) {
    InterpWorld w;
    w.Begin({"4\t_\tstart", c.line, "4\t_\tend"}, {});
    // Begin stops at the dialogue line "start", so the capture is in place before PlayTo reaches
    // the line under test.
    LogCapture log;
    EXPECT_EQ(w.PlayTo(2), !c.halts) << c.line;
    EXPECT_GE(log.errorsContaining("lumoxImg/scn_jp/scn1_c:2: error: \"#\" or \",\""), 1)
        << c.line << "\n"
        << log.text();
    // Both names are joined so that one search covers them. The record must stay free of
    // separators even in the cases that halt.
    const BgInfo& bg = w.sv().Bg;
    EXPECT_EQ((bg.BgName + bg.SkyName).find_first_of("#,"), std::string::npos) << c.line;
  }
}

// Targets are indices counted from 0, and the tested line itself is index 0, so target 3 shows
// "three". A type 7 line jumps when its comparison holds: with parameter 0 at 4, "< 5" jumps and
// "> 5" falls through to "next". A type 8 line picks an entry by parameter 0, also from 0: the
// value 2 in "2#4#3" selects 3. A negative jump such as -4 goes on with the next line.
TEST(Interpreter, JumpsConditionsAndSwitches) {
  // Each case ends on the dialogue line whose text is the case's expectation.
  const struct {
    const char* line;
    int flag3, parm0;
    const char* shown;
    const char* warning = "";
  } cases[] = {
      {"5\t3", 0, 0, "three"},
      {"5\t-4", 0, 0, "next"},
      {"7\t1\t3\t= 1\t3", 1, 0, "three"},
      {"7\t1\t3\t= 1\t3", 0, 0, "next"},
      {"7\t2\t0\t< 5\t3", 0, 4, "three"},
      {"7\t2\t0\t> 5\t3", 0, 4, "next"},
      {"7\t2\t0\t! 5\t3", 0, 4, "next"},
      // a kind that is neither flag nor parameter: warned
      {"7\t03\t+0\t= 0\t3", 0, 0, "next",
       "lumoxImg/scn_jp/scn1_c:1: warning: 条件分岐 error03\\t+0\\t= 0\\t3 : 3,0"},
      {"8\t1\t2#4#3", 0, 2, "three"},
      {"8\t01\t3#4#2", 0, 7, "three",
       "lumoxImg/scn_jp/scn1_c:1: warning: switch error (1) 7"},  // outside 0 to 5: entry 0
      {"8\t2\t3", 0, 0, "three", "lumoxImg/scn_jp/scn1_c:1: warning: switch error (2) 8"},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    w.sv().Flags[3] = static_cast<std::uint8_t>(c.flag3);
    w.sv().Parms[0] = c.parm0;
    LogCapture log;
    w.Play({c.line, "4\t_\tnext", "4\t_\ttwo", "4\t_\tthree", "4\t_\tfour"});
    if (*c.warning) {
      EXPECT_EQ(log.count(plat::LogLevel::Warning, c.warning), 1) << log.text();
    }
    // Dialogue is queued one character per entry, while commands and waits have at least two
    // characters, so the entries of size 1 spell the line that was reached.
    std::string text;
    for (const std::string& chunk : w.Queued())
      if (chunk.size() == 1) text += chunk;
    EXPECT_EQ(text, c.shown) << c.line;
    EXPECT_EQ(w.NewErrors(), 0) << c.line;
  }
}

// Each line is bad in its own way and must stop the run with one error that names it. Choice
// targets are checked when the buttons are due, not on a click, so "yes&2#no&40" halts although
// its first target is valid. The line "5\t1" jumps to itself and ends only at the limit of 100000
// lines.
TEST(Interpreter, HaltsLogFileAndLineAndBringTheMenuBack) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"no tab", "not a line type"},
      {"x\tfoo", "not a line type"},
      {"13\tanything", "unknown line type 13"},
      {"9\t7", "unknown part end 7"},
      {"5\tsoon", "is not a line number"},
      {"5\t40", "jump \"40\" leads to line index 40 (lumoxImg/scn_jp/scn1_c:41)"},
      {"7\t1\t3\t= 0\t40", "jump \"40\" leads to line index 40"},
      {"7\t1\t25\t= 0\t2", "outside 0 to 19"},
      {"8\t1\t0#2", "has no entry 3"},
      {"6\tyes&2#no&40", "choice \"no&40\" leads to line index 40"},
      {"6\tD&2", "choice \"D&2\" leads to line index 102"},  // the dark button adds 100
      {"6\tyes&2#no&-1", "choice \"no&-1\" leads to line index -1"},
      {"1\t2,Morning", "needs number, scene name and background"},
      {"11\tsky,0,2", "needs name, 0, height and layout"},
      {"25\tbg,1,x,3", "not a number"},
      {"10\t5\t0", "part 5 is not 0, 1 or 2"},
      {"10\t1", "needs a part and a line number"},
      {"10\t1\t0", "could not be read"},
      {"3\t9&Asmile", "stage position 9"},
      {"3\tA\tB\tC\tD\tE\tFsmile", "a sixth face item"},
      {"3\t1&Asmile[4x 2]", "is not an effect and a motion"},
      {"3\t[44 5]", "Neko layout"},
      {"5\t1", "passed 100000 lines"},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    // With 3 here the switch "0#2" runs past its two entries; the other cases do not depend on it.
    w.sv().Parms[0] = 3;
    // Hidden first, so that a visible menu afterwards proves that the halt brought it back.
    w.common().DispMenuBtn(false);
    LogCapture log;
    w.Play({"4\tA\tbefore", c.line, "4\tA\tafter"}, 1);
    EXPECT_TRUE(w.MenuShown()) << c.line;
    // The line at index 1 is line 2 of the file, as an editor counts.
    EXPECT_EQ(log.errorsContaining("lumoxImg/scn_jp/scn1_c:2: error: "), 1) << c.line;
    EXPECT_EQ(log.errorsContaining(c.says), 1) << c.line << "\n" << log.text();
  }
}

TEST(Interpreter, MalformedStageCommandsNameTheLineTheyCameFrom) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"4\t_\t[42 x]y", "stage command \"$42 x\": argument 1 is not an integer"},
      {"4\t_\t[6 A x]y", "stage command \"$6 A x\": argument 2 is not an integer"},
      {"2\troom1[22 x]", "stage command \"$22 x\": argument 1 is not an integer"},
      {"25\troom1,0,4,x", "stage command \"$26 x\": argument 1 is not a number"},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    w.Begin({"4\t_\tbefore", c.line, "4\t_\tafter"}, {});
    LogCapture log;
    // The result is ignored on purpose: the call is there to play the queue, and only the message
    // matters.
    w.PlayTo(2);
    EXPECT_EQ(log.errorsContaining(std::string("lumoxImg/scn_jp/scn1_c:2: error: ") + c.says), 1)
        << c.line << "\n"
        << log.text();
  }
}

TEST(Interpreter, RunStartingOutsideTheFileHalts) {
  InterpWorld w;
  LogCapture log;
  w.Play({"4\tA\tx"}, 5);
  EXPECT_EQ(w.NewErrors(), 1);
  EXPECT_EQ(log.errorsContaining("scn1_c:6: error: the line is outside the file (1 lines)"), 1)
      << log.text();
  EXPECT_TRUE(w.Queued().empty());
}

TEST(Interpreter, ChoiceShowsLabelledButtonsAndTheMenu) {
  InterpWorld w;
  w.common().DispMenuBtn(false);
  // Labels are replaced inside the text: L stands for "La", so "Left" reads "Laeft". D stands for
  // "#Dark", whose "#" marks the dark button and is not shown. That button adds 100 to its target,
  // so -99 leads to index 1, inside the file.
  w.Play({"6\tLeft&2#D&-99#stay&1", "4\t_\tx", "4\t_\ty"});
  EXPECT_TRUE(w.MenuShown());
  // An assertion, because the lines below index the list.
  ASSERT_EQ(w.common().SelList.size(), 3u);
  EXPECT_EQ(w.common().SelList[0]->firstTextInChildren()->text, "Laeft");
  EXPECT_EQ(w.common().SelList[1]->firstTextInChildren()->text, "Dark");
  EXPECT_TRUE(w.Queued().empty());
  EXPECT_EQ(w.NewErrors(), 0);
}

// A part end lifts progress to its own value but never lowers it: end 1 turns 0 into 1 and leaves
// 4 as it is, and end 3 turns 1 into 4. End 2 saves without a change, and end 4 does neither. The
// queued way out is the same for all four.
TEST(Interpreter, PartEndsRaiseProgressSaveAndLeave) {
  const struct {
    int n, progressBefore, progressAfter;
    bool saved;
  } cases[] = {
      {1, 0, 1, true}, {1, 4, 4, true}, {2, 0, 0, true},
      {3, 1, 4, true}, {3, 4, 4, true}, {4, 0, 0, false},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    Save& save = Save::Instance();
    save.SysVar[Save::Progress] = c.progressBefore;
    // Removes the entry stored so far, so that finding one afterwards means the part end wrote it.
    w.store->remove(Save::SystemKey);
    w.Play({"9\t" + std::to_string(c.n)});
    EXPECT_EQ(save.SysVar[Save::Progress], c.progressAfter) << c.n;
    EXPECT_EQ(!w.store->get(Save::SystemKey).empty(), c.saved) << c.n;
    EXPECT_EQ(w.Queued(), (Lines{"$22 3", "#30", "$23 0"})) << c.n;
  }
}

// The read flags must be stored before the other part's file is opened. Part 1 is the file scn2_c,
// which this world lacks, so the switch fails, yet the flags have to be in the store.
TEST(Interpreter, FileSwitchKeepsTheReadLinesBeforeReadingTheFile) {
  InterpWorld w;
  w.MarkRead({});
  w.store->remove(Save::SkipKey);
  LogCapture log;
  w.Play({"4\tA\ta", "4\tA\tb", "10\t1\t0"}, 1);
  w.Run(2);
  // Line 1 was read when line 2 was reached; the missing file of part two halts the run.
  const std::string stored = w.store->get(Save::SkipKey);
  ASSERT_FALSE(stored.empty());
  EXPECT_TRUE(std::stoi(stored.substr(0, 1), nullptr, 16) & 4) << stored;
  EXPECT_EQ(w.NewErrors(), 2);  // the missing file, and the halt at the line
  EXPECT_EQ(log.errorsContaining("lumoxImg/scn_jp/scn2_c:1: error: the scenario file is missing"),
            1)
      << log.text();
  EXPECT_EQ(log.errorsContaining(
                "lumoxImg/scn_jp/scn1_c:3: error: the scenario file of part 1 could not be read"),
            1)
      << log.text();
}

}  // namespace
