// Faulty story folders: lint and the player name the same file and line (counted from 1), each
// in its own words, on stderr and in the transcript's log events alike.
#include <gtest/gtest.h>

#include "Player.h"
#include "tools/Lint.h"

namespace {

using playtest::Events;
using playtest::Play;
using playtest::Playback;
using playtest::ReadFile;
using playtest::TempFolder;

// One broken story with what both tools must say about it. `lint` lists findings that must be
// present, while `player` is the complete log, in order.
struct Faulty {
  const char* name;
  const char* scn1;
  bool tableWithoutFallback;  ///< GStrings.txt: the built-in table without its "?" entry.
  std::vector<std::string> lint;
  std::vector<std::string> player;
  // Lets GoogleTest print a case by its name in failure messages.
  friend void PrintTo(const Faulty& f, std::ostream* os) { *os << f.name; }
};

// Line indexes in the scripts count from 0 but reported lines count from 1, so a jump to index 24
// is reported as scn1.txt:25. In a file of 4 lines the last valid index is 3. The list is a
// function-local static, so the returned reference stays valid after the call.
const std::vector<Faulty>& Cases() {
  static const std::vector<Faulty> cases = {
      {"TargetOutsideTheFile",
       "1\t1,朝,room1\n3\t1&Asmile\n6\tはい&3#いいえ&24\n9\t4\n",
       false,
       {"scn1.txt:3: error: choice \"いいえ&24\" leads to line index 24 (scn1.txt:25), outside "
        "the file (4 lines)"},
       {"scn1.txt:3: error: choice \"いいえ&24\" leads to line index 24 (scn1.txt:25), outside "
        "the file (4 lines)"}},
      {"FileSwitchOutsideTheFile",
       "1\t1,朝,room1\n3\t1&Asmile\n4\tA\tこんにちは。\n10\t0\t99\n9\t4\n",
       false,
       {"scn1.txt:4: error: file switch to part 0 leads to line index 99 (scn1.txt:100), outside "
        "the file (5 lines)"},
       {"scn1.txt:4: error: file switch to part 0 leads to line index 99 (scn1.txt:100), outside "
        "the file (5 lines)"}},
      {"UnknownSpeaker",
       "1\t1,朝,room1\n3\t1&Asmile\n4\tZ\tこんにちは。\n9\t4\n",
       false,
       {"scn1.txt:3: warning: speaker \"Z\" has no character entry; the \"?\" entry is used"},
       {"scn1.txt:3: warning: Face Z が見つからなかった。"}},
      {"MissingPicture",
       "1\t1,朝,room9\n3\t1&Asmilx\n4\tA\tこんにちは。\n9\t4\n",
       false,
       {"scn1.txt:1: error: background picture \"lumoxImg/bg/room9\" does not exist",
        "scn1.txt:2: error: face picture \"lumoxImg/Asmilx\" does not exist"},
       {"scn1.txt:1: error: background picture \"lumoxImg/bg/room9\" not found",
        "scn1.txt:2: error: face picture \"lumoxImg/Asmilx\" not found"}},
      {"UnreachableLine",
       "1\t1,朝,room1\n3\t1&Asmile\n4\tA\tこんにちは。\n9\t4\n4\tA\tだれも読まない。\n",
       false,
       {"scn1.txt:5: warning: no run ever reaches this line"},
       {}},
      {"MalformedLine",
       "1\t1,朝,room1\n3\t1&Asmile\n4A\tこんにちは。\n9\t4\n",
       false,
       {"scn1.txt:3: error: not a line type, a tab and arguments: the line type \"4A\" is not a "
        "number (column 1)"},
       {"scn1.txt:3: error: not a line type, a tab and arguments: the line type \"4A\" is not a "
        "number"}},
      {"LabelTableWithoutFallback",
       "1\t1,朝,room1\n3\t1&Asmile\n4\tQ\tこんにちは。\n9\t4\n",
       true,
       {"GStrings.txt:1: error: no \"?\" entry: speakers without an entry of their own have no "
        "colours"},
       {"scn1.txt:3: warning: Face Q が見つからなかった。",
        "GStrings.txt:1: error: no \"?\" entry for characters without one (\"Q\"); white is "
        "used"}},
  };
  return cases;
}

class FaultyStory : public testing::TestWithParam<Faulty> {};

// Each case gets a fresh story folder and a fresh data folder, runs lint in this process and the
// player as its own program, then compares each with its own expected messages.
TEST_P(FaultyStory, LintAndThePlayerNameTheSameFileAndLine) {
  const Faulty& c = GetParam();
  TempFolder story, data;
  story.put("scn1.txt", c.scn1);
  if (c.tableWithoutFallback) {
    // Copies the built-in table without its lines that begin with "?" and a tab. The copy is put
    // in the story folder, so the built-in file stays untouched and only this case lacks the
    // fallback entry.
    std::istringstream table(ReadFile(KS_ASSETS_DIR "/Common/GStrings.txt"));
    std::string kept;
    for (std::string line; std::getline(table, line);)
      if (!line.starts_with("?\t")) kept += line + "\n";
    story.put("GStrings.txt", kept);
  }

  // Lint's findings about the folder's own files (the built-in parts it layers are not asked).
  std::vector<std::string> lint;
  for (const LintFinding& f : LintResources(story.path.string()))
    if (f.file == "scn1.txt" || f.file == "GStrings.txt") lint.push_back(FormatFinding(f));
  // Checks only that each expected finding is there; further findings about the same files are
  // allowed, and a failure prints the whole list.
  for (const std::string& expected : c.lint)
    EXPECT_NE(std::find(lint.begin(), lint.end(), expected), lint.end())
        << expected << "\nlint said:\n"
        << testing::PrintToString(lint);

  const Playback run =
      Play("--scene Game --exec-scn -1 --autoplay=last --log warn --story " + story.path.string(),
           data.path);
  // The faults are reported but do not stop the player, which must still reach a normal end.
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> logged;
  for (const auto& e : Events(run, "log")) logged.push_back(e["msg"]);
  std::vector<std::string> stderrLines;
  std::istringstream errors(run.errors);
  for (std::string line; std::getline(errors, line);) stderrLines.push_back(line);
  // Both lists must match exactly, so an extra, missing or reordered message fails. For the
  // unreachable line the expected list is empty: only lint reports it, and the player must stay
  // silent.
  EXPECT_EQ(logged, c.player);
  EXPECT_EQ(stderrLines, c.player);
}

// The case names become part of the test names, so each must be unique and made of letters and
// digits that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Folders, FaultyStory, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
