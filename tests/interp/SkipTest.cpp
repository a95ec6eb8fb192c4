// The fast skip: where it stops and resumes, and the state it rebuilds from the lines it passes.
#include <gtest/gtest.h>

#include "scene/Backlog.h"
#include "scene/Common.h"
#include "tests/interp/InterpWorld.h"

namespace {

TEST(Skip, StopsAndResumes) {
  const std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7};
  const struct {
    const char* what;
    Lines lines;
    std::vector<int> read;
    int resume;
  } cases[] = {
      {"at a choice, on its question", {"4\t_\ta", "4\t_\tq", "6\tx&0", "4\t_\tz"}, all, 1},
      {"at an unread line", {"4\t_\ta", "4\t_\tb", "4\t_\tc"}, {0, 1}, 2},
      {"two continuations back", {"4\tA\tx", "4\t/\ty", "4\t/\tz", "4\t/\tw"}, {0, 1, 2}, 1},
      {"at the first line of a text", {"4\tA\tx", "4\t/\ty", "4\t/\tz"}, {0, 1}, 0},
      {"after an unread sky line", {"4\t_\ta", "4\t_\tb", "11\tsky,1", "4\t_\tc"}, {0, 1}, 3},
      {"a condition to line 0 does not jump", {"4\t_\ta", "7\t1\t0\t= 0\t0", "4\t_\tb"}, {0, 1}, 2},
      {"a negative jump goes on", {"4\t_\ta", "5\t-3", "4\t_\tb"}, {0, 1}, 2},
      {"a jump goes there", {"4\t_\ta", "5\t3", "4\t_\tb", "4\t_\tc"}, {0, 1, 2}, 3},
      {"at a part end", {"4\t_\ta", "9\t1", "4\t_\tb"}, all, 1},
      {"at a file switch", {"4\t_\ta", "10\t1\t0", "4\t_\tb"}, all, 1},
      {"at a malformed line", {"4\t_\ta", "5\tsoon", "4\t_\tb"}, all, 1},
      {"at a line without a tab", {"4\t_\ta", "oops", "4\t_\tb"}, all, 1},
      {"over a dialogue line without text", {"4\t_\ta", "4\tA\t", "4\t_\tb"}, {0, 1}, 2},
      {"at a jump beyond the file", {"4\t_\ta", "5\t99", "4\t_\tb"}, all, 1},
      {"at a switch without the entry", {"4\t_\ta", "8\t1\t2", "4\t_\tb"}, all, 1},
      {"at a malformed token", {"4\t_\ta", "4\t_\tb[2 0 = 5]", "4\t_\tc"}, all, 1},
      {"on the last line of the file", {"4\t_\ta", "4\t_\tb"}, all, 1},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    w.MarkRead(c.read);
    w.sv().Parms[0] = 3;
    // Starting from a value other than 0 lets the check below show that the skip itself reset it,
    // whatever ended the skip.
    w.scn().IsSkipOk = 2;
    w.Skip(c.lines, 0);
    EXPECT_EQ(w.sv().Ln, c.resume) << c.what;
    EXPECT_EQ(w.scn().IsSkipOk, 0) << c.what;
    // Malformed lines, bad tokens and jumps beyond the file end the skip without an error being
    // logged, so the skip must stop before such a line and stay silent about it.
    EXPECT_EQ(w.NewErrors(), 0) << c.what;
  }
}

TEST(Skip, CycleOfJumpsEndsTheSkipWithAnError) {
  InterpWorld w;
  w.MarkRead({0, 1, 2});
  LogCapture log;
  w.Skip({"4\t_\ta", "5\t2", "5\t1"}, 0);
  EXPECT_EQ(w.NewErrors(), 1);
  EXPECT_EQ(
      log.errorsContaining("scn1_c:3: error: the skip passed 100000 lines: a cycle of jumps?"), 1)
      << log.text();
}

TEST(Skip, ErrorsNameTheLineBeingPassed) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"3\t1&Qnone", "face picture \"lumoxImg/Qnone\" not found"},
      {"3\t1&Asmile.e9.m1", "e layer picture \"lumoxImg/e9\" not found"},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    w.MarkRead({0, 1, 2, 3});
    LogCapture log;
    // The faulty line has index 2 while messages count lines from 1, hence the ":3:" expected
    // below. The count of 1 also fails if the same fault is reported twice.
    w.Skip({"4\t_\ta", "4\t_\tb", c.line, "4\t_\tc"}, 0);
    EXPECT_EQ(log.errorsContaining(std::string("lumoxImg/scn_jp/scn1_c:3: error: ") + c.says), 1)
        << c.line << "\n"
        << log.text();
  }
}

TEST(Skip, AMissingPictureIsReportedEachTimeUntilItIsThere) {
  InterpWorld w;
  w.MarkRead({0, 1, 2});
  LogCapture log;
  const Lines lines = {"4\t_\ta", "3\t1&Qnone", "4\t_\tb"};
  w.Skip(lines, 0);
  // The second skip puts the face it found on stage back first, and then passes its line.
  w.Skip(lines, 0);
  EXPECT_EQ(log.errorsContaining("face picture \"lumoxImg/Qnone\" not found"), 3) << log.text();
  w.resources.putFile("lumoxImg/Qnone.svg", "<svg/>");
  w.Skip(lines, 0);
  EXPECT_EQ(log.errorsContaining("face picture \"lumoxImg/Qnone\" not found"), 3) << log.text();
  EXPECT_EQ(w.Face(1).image()->picture, "lumoxImg/Qnone");
}

TEST(Skip, NoSkipTokenStopsAtItsLine) {
  InterpWorld w;
  w.MarkRead({0, 1, 2, 3});
  // The menu button is shown first, so that finding it hidden afterwards is the work of the skip.
  w.common().DispMenuBtn(true);
  w.Skip({"4\t_\ta", "4\t_\t[1 2 = 1]b[13][1 3 = 1]", "4\t_\tc", "4\t_\td"}, 0);
  EXPECT_EQ(w.sv().Ln, 1);
  EXPECT_EQ(w.sv().Flags[2], 1);
  EXPECT_EQ(w.sv().Flags[3], 0);  // tokens after it are not applied
  EXPECT_FALSE(w.MenuShown());
  EXPECT_FALSE(w.Obj("BtnSkip").activeSelf());
}

TEST(Skip, RebuildsBackgroundRecordAndOverlay) {
  InterpWorld w;
  w.MarkRead({0, 1, 2, 3});
  // A leftover queue entry. The exact comparison of the queue below fails if the skip keeps it
  // beside the overlay command it adds.
  w.anim().Add("stale");
  w.Skip({"2\tbgA", "2\tbgB[22 6]", "4\t_\tx", "6\ta&0"}, 0);
  EXPECT_EQ(w.sv().Bg.BgName, "bgB");
  EXPECT_EQ(w.sv().Bg.Dir, 3);
  // For an overlay, Dir is 3 and SkyName holds the token's text instead of a picture name; the
  // queue gets the same text with "$" in front.
  EXPECT_EQ(w.sv().Bg.SkyName, "22 6");
  EXPECT_EQ(w.Queued(), (Lines{"$22 6"}));
  EXPECT_EQ(w.sv().Ln, 2);
}

TEST(Skip, RebuildsTheBackgroundRecordOfThePassedLines) {
  const struct {
    const char* line;
    // Expected Bg.Dir, Bg.Len, Bg.Now and Scroll_x, in that order. The sky line "dusk,0,2,5", for
    // example, must leave Dir 1, Len 2, Now 5 and no scroll.
    int dir, len, now, scroll;
    const char* bg;
    const char* sky;
  } cases[] = {
      {"25\tbgW,1,4,3", 2, 3, 2, 2, "bgW", ""},
      {"25\tbgW,1,3,3", 2, 3, 0, 0, "bgW", ""},
      {"11\t.,1", 1, 1, 2, 0, "", "sky"},
      {"11\tstars,4", 1, 2, 5, 0, "", "stars"},
      {"11\tbgN,2", 0, 1, 1, 0, "bgN", ""},
      {"11\tdusk,0,2,5", 1, 2, 5, 0, "", "dusk"},
      {"11\tbgC,3", 0, 0, 1, 0, "bgC", ""},
      {"1\t2,Morning,room1", 0, 0, 0, 0, "room1", ""},
      {"1\t5,Night,room2", 0, 0, 0, 0, "room2", "room2"},
      // What the stage commands of tokens leave.
      {"4\t_\t[20 room2]x", 0, 0, 0, 0, "room2", ""},
      {"4\t_\t[22 6]x", 3, 0, 0, 0, "", "22 6"},
      {"4\t_\t[24 mos 10 20]x", 3, 0, 0, 0, "", "24 mos 10 20"},
      {"4\t_\t[26 3][27 11][28 14]x", 2, 3, 2, 2, "", ""},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    w.MarkRead({0, 1});
    w.Skip({"3\tAx", c.line, "4\t_\tunread"}, 0);
    const BgInfo& bg = w.sv().Bg;
    EXPECT_EQ(bg.Dir, c.dir) << c.line;
    EXPECT_EQ(bg.Len, c.len) << c.line;
    EXPECT_EQ(bg.Now, c.now) << c.line;
    EXPECT_EQ(w.anim().Scroll_x, c.scroll) << c.line;
    EXPECT_EQ(bg.BgName, c.bg) << c.line;
    EXPECT_EQ(bg.SkyName, c.sky) << c.line;
    // Scene changes clear the faces; dialogue lines leave them.
    EXPECT_EQ(w.sv().FaceAt(1), c.line[0] == '4' ? "A" : "") << c.line;
  }
}

TEST(Skip, TheSkyAboveTheRebuiltBackgroundIsTheOneTheRecordNames) {
  const struct {
    Lines passed;
    const char* shown;  ///< The sky picture after the skip.
  } cases[] = {
      {{"2\tbgA[27 0 dusk 1]"}, "lumoxImg/bg/dusk"},
      {{"2\tbgA[27 0 dusk 1]", "2\tbgB"}, "lumoxImg/bg/sky"},  // a new background resets it
      {{"2\tbgA[27 0 dusk 1]", "4\t_\t[26 3][27 11]x"}, "lumoxImg/bg/dusk"},
      // An overlay's command in the record names no sky: the picture stays as it was.
      {{"2\tbgA[27 0 dusk 1]", "4\t_\t[22 6][27 1]x"}, "lumoxImg/bg/stars"},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    w.anim().SkyChg("stars");
    Lines lines{"4\t_\ta"};
    lines.insert(lines.end(), c.passed.begin(), c.passed.end());
    std::vector<int> read;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) read.push_back(i);
    lines.push_back("4\t_\tunread");
    w.MarkRead(read);
    w.Skip(lines, 0);
    EXPECT_EQ(w.Obj("Sky").image()->picture, c.shown) << c.passed.back();
    EXPECT_EQ(w.NewErrors(), 0) << c.passed.back();
  }
}

TEST(Skip, AppliesFlagsParametersAndFaceTokens) {
  InterpWorld w;
  w.MarkRead({0, 1, 2});
  w.sv().Parms[0] = 10;
  // The first line puts B in position 1 and A in position 2. A's expression must therefore land in
  // position 2, while exit 3, though it names A, must empty position 1, where B stands.
  w.Skip({"3\tBx\tAsmile", "4\tA\t[2 0 = +5][5 A Acry]", "4\t\t[1 3 = 1][6 A 3]", "4\t_\tunread"},
         0);
  // 10 at the start plus the 5 of [2 0 = +5].
  EXPECT_EQ(w.sv().Parms[0], 15);
  EXPECT_EQ(w.sv().Flags[3], 1);  // a line without a speaker has its tokens too
  // The expression is placed as the face line would place it, at the speaker's position.
  EXPECT_EQ(w.sv().FlookAt(2), "cry");
  EXPECT_EQ(w.Face(2).image()->picture, "lumoxImg/Acry");
  // Exit 3 clears position 1 whoever speaks.
  EXPECT_EQ(w.sv().FaceAt(1), "");
  EXPECT_FALSE(w.Face(1).activeSelf());
  EXPECT_EQ(w.sv().Ln, 3);
}

TEST(Skip, ExpressionForNobodyIsLoggedAndSkipped) {
  InterpWorld w;
  w.MarkRead({1});
  LogCapture log;
  w.Skip({"4\t_\tx", "4\t_\t[5 Q Qcry]x", "4\t_\tunread"}, 1);
  EXPECT_EQ(w.NewErrors(), 1);
  EXPECT_EQ(log.errorsContaining("scn1_c:2: error: stage command \"$5 Q Qcry\": the speaker stands "
                                 "at no stage position"),
            1)
      << log.text();
  EXPECT_EQ(w.sv().Ln, 2);
}

TEST(Skip, ParametersCountOnceOnTheLinesItStepsBackTo) {
  const struct {
    const char* what;
    Lines lines;
    int from;
    int parm0;
  } cases[] = {
      // Passed 1 and 2, steps back to 1: both lines' tokens will play again.
      {"a continued text",
       {"4	_	a", "4	A	b[2 0 = +1]", "4	/	c[2 0 = +2]",
        "4	/	unread"},
       1,
       10},
      // The line on screen leads into the choice the skip meets at once.
      {"the question of a choice",
       {"4	_	a", "4	_	q[2 0 = +5]", "6	x&0"},
       2,
       10},
      // Lines it does not step back to keep what they added.
      {"lines before the resume line",
       {"4	_	[2 0 = +4]", "4	_	b", "4	_	unread"},
       0,
       14},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    w.MarkRead({0, 1, 2});
    w.sv().Parms[0] = 10;
    if (c.from == 2) w.Play(c.lines, 1);  // the question is on screen: its token applied
    w.Skip(c.lines, c.from);
    EXPECT_EQ(w.sv().Parms[0], c.parm0) << c.what;
  }
}

TEST(Skip, APanRunningWhenTheSkipStartsStops) {
  InterpWorld w;
  for (const char* c : {"$20 bgW", "$26 3", "$27 10", "$28 14"}) w.anim().Add(c);
  w.Ticks(6);  // the page turn's tween is under way
  w.MarkRead({0, 1});
  w.Skip({"2\troomA", "4\t_\ta", "4\t_\tb"}, 0);
  // Enough ticks for a surviving tween to move the backdrop, which the position check would then
  // catch.
  w.Ticks(100);
  // The one-screen background stays where the skip put it.
  EXPECT_EQ(w.Obj("Bg").rect.anchoredPosition, (plat::Vec2{0, 0}));
  EXPECT_EQ(w.sv().Bg.Dir, 0);
}

}  // namespace

namespace {

// A skip longer than the backlog hands over only the newest lines, and the backlog ends as it
// would with every passed line handed over: continued lines join the line they continue.
TEST(Skip, TheBacklogKeepsTheNewestLinesPassed) {
  Lines lines;
  std::vector<int> listed;
  for (int k = 0; k < 320; ++k) {
    lines.push_back(k % 3 == 2 ? "4\t/\tmore " + std::to_string(k)
                               : "4\tA\tline " + std::to_string(k));
    listed.push_back(k);
  }
  InterpWorld w;
  w.MarkAllRead(listed);
  w.Skip(lines, 0);
  ASSERT_GT(w.sv().Ln, 300);

  Backlog expected;
  for (int k = 0; k < w.sv().Ln; ++k) {
    const bool continues = k % 3 == 2;
    expected.Passed(continues ? "" : "Alice", (continues ? "more " : "line ") + std::to_string(k),
                    continues);
  }
  ASSERT_EQ(expected.Lines().size(), Backlog::Capacity);
  EXPECT_EQ(w.common().Aids->Log.Lines(), expected.Lines());
}

}  // namespace
