// kamishibai-tool map: the test story's known branches, reachability across file switches, SVG.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../platform/TestWorld.h"
#include "platform/Files.h"
#include "tools/Lint.h"
#include "tools/ScnCommands.h"
#include "tools/StoryMap.h"

namespace {

namespace fs = std::filesystem;
using kstest::TempFolder;
using nlohmann::json;

// Runs the map command into a temporary folder and returns the parsed JSON, read back before the
// folder is removed on return. The checks are EXPECT because ASSERT cannot be used in a function
// that returns a value; after a failed command the text stays empty and json::parse throws, which
// fails the test as well.
json MapOf(const std::string& dir) {
  TempFolder out;
  const fs::path file = out.path / "map.json";
  std::ostringstream err;
  EXPECT_EQ(MapCommand(dir, file.string(), err), 0) << err.str();
  std::string text;
  EXPECT_TRUE(plat::readWholeFile(file.string(), text));
  return json::parse(text);
}

// A place as the map writes it in "from" and "to". Lines count from 0 here, while lint's messages
// count from 1.
json At(int file, int line) { return {{"file", file}, {"line", line}}; }

/// The edges that leave one line, as (kind, label, to).
std::vector<std::tuple<std::string, std::string, json>> From(const json& map, int file, int line) {
  std::vector<std::tuple<std::string, std::string, json>> out;
  // Edges keep the order they have in the map, so the comparisons below check order as well as
  // content. An edge without a label gives "", and "to" is either a place or the string "title".
  for (const json& e : map["edges"])
    if (e["from"] == At(file, line)) out.emplace_back(e["kind"], e.value("label", ""), e["to"]);
  return out;
}

TEST(StoryMap, TheTestStorysBranchesAreItsChoicesConditionsSwitchesAndPartEnds) {
  const json map = MapOf(KS_TEST_DATA_DIR "/story");
  using Edges = std::vector<std::tuple<std::string, std::string, json>>;
  EXPECT_EQ(From(map, 1, 30),
            (Edges{{"choice", "神社へ行く", At(1, 31)}, {"choice", "家に帰る", At(1, 33)}}));
  EXPECT_EQ(From(map, 1, 34),
            (Edges{{"condition", "parameter 0 > 1", At(1, 36)}, {"condition", "else", At(1, 35)}}));
  EXPECT_EQ(From(map, 1, 36),
            (Edges{{"condition", "flag 3 = 1", At(1, 38)}, {"condition", "else", At(1, 37)}}));
  Edges cases;
  for (int v = 0; v < 6; ++v) cases.emplace_back("switch", std::to_string(v), At(1, 39 + 2 * v));
  EXPECT_EQ(From(map, 1, 38), cases);
  EXPECT_EQ(From(map, 1, 52), (Edges{{"file switch", "", At(1, 53)}}));
  EXPECT_EQ(From(map, 2, 98), (Edges{{"choice", "ネコ神さまを信じる", At(2, 99)},
                                     {"choice", "ぶんたを呼ぶ", At(2, 102)}}));
  for (auto [file, line, end] :
       {std::tuple{1, 57, "1"}, {2, 101, "3"}, {2, 105, "2"}, {3, 11, "4"}})
    EXPECT_EQ(From(map, file, line), (Edges{{"part end", end, "title"}})) << file << ":" << line;

  // The blocks cover every line once, in order, and a run reaches each of them.
  std::vector<int> next(4, 0);
  for (const json& b : map["blocks"]) {
    const int file = b["file"];
    EXPECT_EQ(b["first"], next[file]);
    next[file] = b["last"].get<int>() + 1;
    EXPECT_TRUE(b["reachable"]) << b.dump();
  }
  EXPECT_EQ(next, (std::vector<int>{0, 58, 106, 12}));
  EXPECT_EQ(map["blocks"][0]["text"], "おはよう！今日はいい天気〜。");
}

// Part two's line 2 is reached only through part one's file switch; part three's line 1 only
// through a file switch that no run reaches.
void PutSwitchStory(const TempFolder& story) {
  story.put("scn1.txt", "4\t_\tone\n10\t1\t2\n9\t4\n10\t2\t1\n");
  story.put("scn2.txt", "4\t_\ttwo\n9\t4\n4\t_\tswitched into\n9\t4\n");
  story.put("scn3.txt", "9\t4\n4\t_\tnever\n9\t4\n");
}

TEST(StoryMap, AFileSwitchCountsForReachingTheOtherFileOnlyWhenARunReachesIt) {
  TempFolder story;
  PutSwitchStory(story);
  const json map = MapOf(story.path.string());
  std::map<std::pair<int, int>, bool> reachable;
  // Blocks are keyed by file and first line. The at() calls below throw when no block starts at
  // that line, so they also check where the blocks are cut.
  for (const json& b : map["blocks"]) reachable[{b["file"], b["first"]}] = b["reachable"];
  EXPECT_TRUE(reachable.at({2, 2}));
  EXPECT_FALSE(reachable.at({1, 2}));
  EXPECT_FALSE(reachable.at({1, 3}));
  EXPECT_FALSE(reachable.at({3, 1}));
  EXPECT_EQ(
      From(map, 1, 1),
      (std::vector<std::tuple<std::string, std::string, json>>{{"file switch", "", At(2, 2)}}));

  // Lint agrees, once for each run of unreached lines (LINE counted from 1).
  std::vector<std::string> unreached;
  for (const LintFinding& f : LintResources(story.path.string()))
    if (f.message.starts_with("no run ever reaches"))
      unreached.push_back(f.file + ":" + std::to_string(f.line) + ": " + f.message);
  EXPECT_EQ(unreached,
            (std::vector<std::string>{
                "scn1.txt:3: no run ever reaches this line or the 1 line after it (to line 4)",
                "scn3.txt:2: no run ever reaches this line or the 1 line after it (to line 3)"}));
}

TEST(StoryMap, SvgThroughGraphvizGreysUnreachableBlocks) {
  TempFolder story, out;
  PutSwitchStory(story);
  std::ostringstream err;
  const fs::path svg = out.path / "map.svg";
  // The extension of the output name chooses the format. ASSERT stops here on failure, since the
  // checks below need the file.
  ASSERT_EQ(MapCommand(story.path.string(), svg.string(), err), 0) << err.str();
  std::string text;
  ASSERT_TRUE(plat::readWholeFile(svg.string(), text));
  EXPECT_NE(text.find("<svg"), std::string::npos);
  EXPECT_NE(text.find("scn2.txt"), std::string::npos);
  EXPECT_NE(text.find("#cccccc"), std::string::npos);  // grey80, the unreachable blocks
  // The intermediate Graphviz source must not be left beside the picture.
  EXPECT_FALSE(fs::exists(out.path / "map.svg.dot"));

  EXPECT_EQ(MapCommand(story.path.string(), (out.path / "map.png").string(), err), 1);
  EXPECT_NE(err.str().find("map.png:1: error: the map is written as .json, .dot or .svg"),
            std::string::npos);
}

TEST(StoryMap, ANegativeTargetGoesOnWithTheNextLineAsPlayDoes) {
  // A jump or a switch entry to -1 changes nothing: the run reads the next line.
  TempFolder story;
  // Index 1 is a jump to -1 and index 3 a switch whose six entries are all -1. Both must fall
  // through, or the lines after them would count as unreachable.
  story.put("scn1.txt",
            "4\t_\tone\n5\t-1\n4\t_\ttwo\n8\t1\t-1#-1#-1#-1#-1#-1\n"
            "4\t_\tthree\n9\t4\n");
  const json map = MapOf(story.path.string());
  for (const json& b : map["blocks"]) EXPECT_TRUE(b["reachable"]) << b.dump();
  // A negative target must not become an edge to the title; only a part end leads there.
  for (const json& e : map["edges"])
    EXPECT_TRUE(e["to"] != "title" || e["kind"] == "part end") << e.dump();
  for (const LintFinding& f : LintResources(story.path.string()))
    EXPECT_NE(f.message, "no run ever reaches this line") << FormatFinding(f);
}

TEST(StoryMap, ABlockNamesTheMusicItsSoundCommandsPlay) {
  TempFolder story;
  story.put("scn1.txt",
            "2\troom1\n4\t_\t[60 music dawn][60 sound bell]one\n6\tyes&3#no&4\n"
            "4\t_\t[60 music dusk 2]two[60 music]\n4\t_\t[60 voice hi]three\n9\t1\n");
  const json map = MapOf(story.path.string());
  std::map<int, json> music;
  // Blocks of other parts are passed over, since their first lines could overwrite part one's
  // entries. A block without a "music" key reads as an empty array.
  for (const json& b : map["blocks"])
    if (b["file"] == 1) music[b["first"].get<int>()] = b.value("music", json::array());
  EXPECT_EQ(music[0], json({"dawn"}));
  // Only the name is kept, without the 2 after it, and a music command with no name is recorded as
  // "".
  EXPECT_EQ(music[3], json({"dusk", ""}));
  EXPECT_EQ(music[4], json::array());  // effects and voices are no music
}

TEST(StoryMap, AFolderThatIsNotThereIsAnErrorForLintAndMapAlike) {
  // Not the built-in story in its place, reported as a success.
  TempFolder out;
  const std::string missing = (out.path / "no-such-story").string();
  const fs::path notAnArchive = out.path / "notes.txt";
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // commands look at it.
  std::ofstream(notAnArchive) << "not a folder";
  const std::pair<std::string, std::string> cases[] = {
      {missing, missing + ":1: error: no such folder\n"},
      {notAnArchive.string(),
       notAnArchive.string() + ":1: error: not a folder or archive that can be mounted\n"},
  };
  for (const auto& [dir, message] : cases) {
    std::ostringstream lint, map;
    EXPECT_EQ(LintCommand(dir, lint), 1);
    // The whole output is compared, so a finding about any other file would fail the test; the
    // counts of 0 show that no story was checked instead.
    EXPECT_EQ(lint.str(), message + "checked 0 files, 0 lines: 1 error, 0 warnings\n");
    EXPECT_EQ(MapCommand(dir, (out.path / "map.json").string(), map), 1);
    EXPECT_EQ(map.str(), message);
    EXPECT_FALSE(fs::exists(out.path / "map.json"));
  }
}

}  // namespace
