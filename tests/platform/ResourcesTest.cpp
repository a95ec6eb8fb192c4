/*
 * Checks how a resource name becomes a file: which extension a kind tries first, which mount
 * answers when several hold the name, and how a file held in memory changes that. The tests share
 * a folder of loose files, written afresh for each test, and a ZIP whose entries overlap it with
 * other contents, so the bytes that come back show which source answered. Every test builds its
 * own resources object, mounts its sources and then looks names up, and the order of the mount
 * calls decides the result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestWorld.h"
#include "platform/Resources.h"

namespace {

using plat::ResourceKind;

const std::string kZip = std::string(KS_TEST_DATA_DIR) + "/platform/bundle.zip";

// A folder of loose resources.
struct Folder : kstest::TempFolder {
  // Several names are stored more than once with different bytes, so that a load shows which file
  // it chose: room1 as PNG and SVG, dusk as WAV and OGG, GStrings with and without ".txt".
  Folder() {
    put("Common/GStrings.txt", "from folder\n");
    put("Common/GStrings", "bare");
    put("lumoxImg/scn_jp/scn1_lnum", "no extension");
    put("lumoxImg/bg/room1.png", "png");
    put("lumoxImg/bg/room1.svg", "svg");
    put("lumoxImg/bg/sky.jpg", "jpg");
    put("lumoxSnd/dusk.wav", "wav");
    put("lumoxSnd/dusk.ogg", "ogg");
    put("lumoxSnd/bell.opus", "opus");
    put("scenes/Game.json", "{}");
    std::filesystem::create_directories(path / "Prefabs/BtnSel");  // A folder is no text resource.
  }
};

TEST(Resources, KindsTryTheirExtensionsInOrder) {
  Folder folder;
  plat::Resources res;
  ASSERT_TRUE(res.mount(folder.path.string()));
  struct Case {
    const char* name;
    ResourceKind kind;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"Common/GStrings", ResourceKind::Text, "from folder\n"},  // ".txt" before the bare name.
      {"lumoxImg/scn_jp/scn1_lnum", ResourceKind::Text, "no extension"},
      {"lumoxImg/bg/room1", ResourceKind::Picture, "png"},
      {"lumoxImg/bg/sky", ResourceKind::Picture, "jpg"},
      {"lumoxSnd/dusk", ResourceKind::Sound, "ogg"},  // ".ogg" before ".wav".
      {"lumoxSnd/bell", ResourceKind::Sound, "opus"},
      {"lumoxSnd/dusk", ResourceKind::Picture, std::nullopt},
      {"scenes/Game", ResourceKind::Json, "{}"},
      {"scenes/Game", ResourceKind::Text, std::nullopt},
      {"common/gstrings", ResourceKind::Text, std::nullopt},  // Case-sensitive.
      {"Prefabs/BtnSel", ResourceKind::Text, std::nullopt},
      {"../etc/passwd", ResourceKind::Text, std::nullopt},
      {"", ResourceKind::Text, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(res.load(c.name, c.kind), c.bytes) << c.name;
  // resolve() takes the bare name and returns the file it settled on, while loadFile() takes the
  // full file name and so reaches the SVG that the Picture order passes over here.
  EXPECT_EQ(res.resolve("lumoxImg/bg/room1", ResourceKind::Picture), "lumoxImg/bg/room1.png");
  EXPECT_EQ(res.loadFile("lumoxImg/bg/room1.svg"), "svg");
}

TEST(Resources, FirstMountWinsOverTheExtensionOrder) {
  Folder folder;
  plat::Resources res;
  ASSERT_TRUE(res.mount(folder.path.string()));
  ASSERT_TRUE(res.mount(kZip, /*front=*/true));
  EXPECT_EQ(res.mounts(), (std::vector<std::string>{kZip, folder.path.string()}));
  EXPECT_EQ(res.load("Common/GStrings", ResourceKind::Text), "from zip\n");
  // The ZIP in front has only the SVG; it still wins over the folder's PNG.
  EXPECT_EQ(res.load("lumoxImg/bg/room1", ResourceKind::Picture), "<svg zip/>");

  ASSERT_TRUE(res.mount(kZip));  // Mounting again moves it to the back.
  EXPECT_EQ(res.load("Common/GStrings", ResourceKind::Text), "from folder\n");
  // Mounting the ZIP a second time moved its entry and added none, so one unmount removes it and
  // the next has nothing left to remove.
  EXPECT_TRUE(res.unmount(kZip));
  EXPECT_FALSE(res.unmount(kZip));
  EXPECT_FALSE(res.mount(folder.path.string() + "/missing"));
}

TEST(Resources, APinnedFolderAndInMemoryFilesStayInFrontOfLaterMounts) {
  Folder folder;
  kstest::TempFolder story;
  story.put("Common/GStrings.txt", "from story\n");
  plat::Resources res;
  ASSERT_TRUE(res.mount(folder.path.string()));
  ASSERT_TRUE(res.pinInFront(story.path.string()));
  // Asking for the front puts the ZIP ahead of the ordinary folder but still behind the pinned
  // one.
  ASSERT_TRUE(res.mount(kZip, /*front=*/true));  // A bundle downloaded later.
  EXPECT_EQ(res.mounts(),
            (std::vector<std::string>{story.path.string(), kZip, folder.path.string()}));
  EXPECT_EQ(res.load("Common/GStrings", ResourceKind::Text), "from story\n");
  EXPECT_EQ(res.mountOf("Common/GStrings.txt"), story.path.string());

  const std::uint64_t before = res.generation();
  res.putFile("lumoxImg/bg/room1.svg", "<svg memory/>");
  EXPECT_GT(res.generation(), before);
  // A file in memory beats every mount.
  EXPECT_EQ(res.resolve("lumoxImg/bg/room1", ResourceKind::Picture), "lumoxImg/bg/room1.svg");
  EXPECT_EQ(res.load("lumoxImg/bg/room1", ResourceKind::Picture), "<svg memory/>");
  // A file in memory belongs to no mount, so there is no path to report.
  EXPECT_EQ(res.mountOf("lumoxImg/bg/room1.svg"), std::nullopt);
  res.removeFile("lumoxImg/bg/room1.svg");
  EXPECT_EQ(res.load("lumoxImg/bg/room1", ResourceKind::Picture), "<svg zip/>");
}

TEST(Resources, AnInstanceUnmountsWhatItMountedWhenItEnds) {
  Folder folder;
  {
    // The inner scope ends the first instance before the second exists. If its mount outlived it,
    // `fresh` would list the folder and find scenes/Game.
    plat::Resources res;
    res.mount(folder.path.string());
  }
  plat::Resources fresh;
  EXPECT_TRUE(fresh.mounts().empty());
  EXPECT_FALSE(fresh.exists("scenes/Game", ResourceKind::Json));
}

}  // namespace
