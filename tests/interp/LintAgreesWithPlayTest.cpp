// Lint against play, line by line: a line lint calls an error is a line that play halts on or
// logs an error for, and the other way round; the skip stops where play halts and logs what
// play logs for the lines it passes.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/interp/InterpWorld.h"
#include "tools/LintContext.h"

namespace {

/// The lines around the line under test: a backdrop and a face on stage before it, a dialogue
/// line after it, and the empty line after the last line feed.
Lines Around(const std::string& line) { return {"2\troom1", "3\tAsmile", line, "4\t_\tend", ""}; }
constexpr int kUnderTest = 2;
constexpr int kEnd = 3;

/// Whether lint reports an error on the line under test (lint counts lines from 1).
bool LintError(const Lines& lines) {
  LintContext ctx(KS_TEST_DATA_DIR "/scenario/lint_clean");
  ctx.table = GString::Parse(InterpWorld::kTable, nullptr);  // the player's table below
  LintScenarios(ctx, {LintScenario{1, "scn1.txt", lines}});
  return std::any_of(ctx.findings.begin(), ctx.findings.end(),
                     [](const LintFinding& f) { return f.error && f.line == kUnderTest + 1; });
}

struct Played {
  bool halted = false;  ///< Play never reached the line after the one under test.
  int errors = 0;
};

/// Plays the lines from the start as the autoplay bot does, with every stage command played.
Played Play(const Lines& lines) {
  InterpWorld w;
  w.Begin(lines, {});
  const bool reached = w.PlayTo(kEnd);
  return {!reached, w.NewErrors()};
}

/// Skips from the first dialogue line over every line up to the end line; the resume line and
/// the errors logged.
std::pair<int, int> Skip(const Lines& lines) {
  InterpWorld w;
  w.MarkRead({0, 1, 2});
  w.scn().text = lines;
  w.sv().Ln = 0;
  w.scn().IsSkipOk = 2;
  w.scn().Skipping();
  return {w.sv().Ln, w.NewErrors()};
}

TEST(LintAgreesWithPlay, ErrorsHaltsAndTheSkip) {
  const char* cases[] = {
      // Lines that play cleanly.
      "4\tA\tx",
      "4\tMika\tx",  // a speaker without a face on stage: only a warning
      "4\tA\t",      // a speaker without text: an empty line, a warning
      "2\troom2",
      "2\troom2[22 6]",
      "1\t2,Morning,room1",
      "3\t2&B",
      "3\t2&o",
      "5\t3",
      "7\t1\t3\t= 1\t3",
      "7\t3\t0\t= 1\t3",  // kind 3: a warning, no jump
      "8\t1\t3#3#3#3#3#3",
      "11\troom1,1",
      "25\troom1,0,4,2",
      "25\t.,1,4",  // a kept wide background needs no width
      "4\t_\t[20 room2][22 6][4 10][1 3 = 1][2 0 = +1][15 1]x",
      "4\t_\t[5 A Asmile][7 A heart]x",
      "6\tyes&3#no&3",
      // Lines that play halts on.
      "13\tx",
      "9\t7",
      "5\tsoon",
      "5\t99",
      "4\tA",
      "1\t2,Morning",
      "3\t9&Ax",
      "4\t_\t[1 3 = 300]x",
      "4\t_\t[26 x]",
      "4\t_\t[2 30 = +1]",
      "7\t1\t30\t= 1\t3",
      "8\tx\t3",
      "10\t1\t0",  // part two has no file here
      "11\troom1,0,2",
      "6\tyes&30",
      // Lines that play logs an error for and passes.
      "6\t&1#b&3",
      "6\tD&2147483600#b&3",  // D is the dark label: its line leaves the integers
      "2\troom#1",
      "2\troom1[22 x]",
      "4\t_\t[7 Z heart]x",
      "4\t_\t[16 9]x",
      "4\t_\t[5 Q Qx]x",
      "4\t_\t[20 room#2]x",
      "11\troom1,0,x,1",
      "25\troom1,0,4,x",
  };
  for (const char* line : cases) {
    const Lines lines = Around(line);
    const Played played = Play(lines);
    const bool playError = played.halted || played.errors > 0;
    EXPECT_EQ(LintError(lines), playError) << line;
    const auto [resume, skipErrors] = Skip(lines);
    const bool choice = std::string_view(line).starts_with("6\t");
    if (played.halted || choice) {
      // The skip stops there; the interpreter plays (and reports) the line next.
      EXPECT_EQ(resume, choice ? kUnderTest - 1 : kUnderTest) << line;
    } else {
      EXPECT_EQ(resume, kEnd) << line;
      EXPECT_EQ(skipErrors > 0, played.errors > 0) << line;
    }
  }
}

}  // namespace
