// kamishibai-tool build: a story folder to the resource tree the player reads, and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "../platform/TestWorld.h"
#include "platform/Files.h"
#include "scenario/ScnFile.h"
#include "tools/ScnCommands.h"
#include "tools/StoryFolder.h"

namespace {

namespace fs = std::filesystem;
using kstest::TempFolder;

std::string Read(const fs::path& p) {
  std::string s;
  EXPECT_TRUE(plat::readWholeFile(p.string(), s)) << p;
  return s;
}

// The number is passed explicitly and must be the one the part was packed with. Any complaint of
// the command becomes the failure text.
std::string Unpack(const fs::path& packed, int fileNumber) {
  std::ostringstream out, err;
  EXPECT_EQ(UnpackCommand(packed.string(), fileNumber, out, err), 0) << err.str();
  return out.str();
}

TEST(StoryBuild, WritesTheResourceTreeAndUnpacksToTheSourcesWithLineFeeds) {
  TempFolder story, out;
  // Part one's end closes the run, so that the lint of the build finds no error.
  const std::string scn1 = "1\t1,朝,room1\n4\tA\tおはよう。\r\n4\t\t\n9\t1\n";
  const std::string scn3 = "4\t_\tあとがき\n9\t4";  // No final line feed.
  story.put("scn1.txt", scn1);
  story.put("scn3.txt", scn3);
  // The built-in story's table and menu, so that the build's lint finds nothing to stop for.
  const std::string table = Read(fs::path(KS_TEST_DATA_DIR) / "../../story/jp/GStrings.txt");
  const std::string menu = Read(fs::path(KS_TEST_DATA_DIR) / "../../story/jp/KPW_menu.txt");
  story.put("GStrings.txt", table);
  story.put("KPW_menu.txt", menu);
  story.put("lumoxImg/bg/room1.svg", "<svg/>");
  story.put("lumoxImg/scn_jp/scn1_c", "stale packed file");
  story.put("lumoxImg/scn_jp/scn1_lnum", "0\n9999\n");
  story.put(".scn1.txt.swp", "editor");
  std::ostringstream err;
  ASSERT_EQ(BuildCommand(story.path.string(), out.path.string(), err), 0) << err.str();
  // The packer's warnings, once, among what the build's lint says of the odd lines; no error.
  for (const char* packed : {"scn1_c", "scn1_lnum"}) {
    const std::string warning = "scn1.txt:1: warning: the folder also holds lumoxImg/scn_jp/" +
                                std::string(packed) + "; this source replaces it\n";
    const std::string said = err.str();
    EXPECT_NE(said.find(warning), std::string::npos) << said;
    EXPECT_EQ(said.find(warning), said.rfind(warning)) << said;
  }
  // The carriage return is an editor's line end, not part of the line.
  EXPECT_NE(err.str().find("scn1.txt:2: warning: the lines end with CR LF; they are read as LF\n"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(err.str().find("error:"), std::string::npos) << err.str();

  EXPECT_EQ(Unpack(out.path / ScnResourceName(1), 1),
            "1\t1,朝,room1\n4\tA\tおはよう。\n4\t\t\n9\t1\n");
  EXPECT_EQ(Unpack(out.path / ScnResourceName(3), 3), scn3);
  EXPECT_EQ(Read(out.path / ScnLnumResourceName(1)), "0\n1\n2\n9999\n");
  EXPECT_FALSE(fs::exists(out.path / ScnResourceName(2)));
  EXPECT_EQ(Read(out.path / "Common/GStrings.txt"), table);
  EXPECT_EQ(Read(out.path / "lumoxImg/scn_jp/KPW_menu.txt"), menu);
  EXPECT_EQ(Read(out.path / "lumoxImg/bg/room1.svg"), "<svg/>");
  for (const char* absent : {"scn1.txt", "GStrings.txt", ".scn1.txt.swp"})
    EXPECT_FALSE(fs::exists(out.path / absent)) << absent;
}

TEST(StoryBuild, ASourceThePackerRefusesIsAnErrorAtItsLine) {
  TempFolder story, out;
  std::string tall;
  for (int k = 0; k < 9000; ++k) tall += "4\t_\tx\n";
  story.put("scn2.txt", tall);
  std::ostringstream err;
  EXPECT_EQ(BuildCommand(story.path.string(), out.path.string(), err), 1);
  EXPECT_EQ(err.str(),
            "scn2.txt:9000: error: the scenario has 9000 lines; the read-line flags track at "
            "most 8999\n");
  EXPECT_FALSE(fs::exists(out.path / ScnResourceName(2)));
}

TEST(StoryBuild, TheBuiltInStoryIsBuiltFromItsSources) {
  // The test builds nothing itself. It unpacks what the project's build has already put into
  // KS_STORY_BUILD_DIR, so that folder has to be up to date with the sources.
  const fs::path sources = fs::path(KS_TEST_DATA_DIR) / "../../story/jp";
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(Unpack(fs::path(KS_STORY_BUILD_DIR) / ScnResourceName(n), n),
              Read(sources / ScnSourceName(n)))
        << n;
}

}  // namespace
