// `kamishibai-tool web`: a site of the runtime, the story packed as its data, and fonts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Resources.h"
#include "tests/common/TempFolder.h"
#include "tools/WebCommand.h"

namespace {

namespace fs = std::filesystem;

using Folder = kstest::TempFolder;
using kstest::ReadFile;
using kstest::WriteFile;

/// A runtime as the web build leaves it, its script and wasm stand-ins.
fs::path FakeRuntime(const fs::path& dir) {
  for (const char* file : {"index.html", "kamishibai.js", "kamishibai.wasm"})
    WriteFile(dir / file, file);
  WriteFile(dir / "system-text.txt", "追加データ\n");
  return dir;
}

TEST(WebCommand, PacksTheStoryThePicturesAndTheFontsTheSiteNames) {
  Folder runtime, site;
  std::ostringstream out, err;
  ASSERT_EQ(WebCommand({KS_TEST_DATA_DIR "/story", site.path.string(), "http://content.example/",
                        FakeRuntime(runtime.path).string()},
                       out, err),
            0)
      << err.str();
  EXPECT_EQ(ReadFile(site.path / "kamishibai.wasm"), "kamishibai.wasm");
  const auto manifest = nlohmann::json::parse(ReadFile(site.path / "site.json"));
  EXPECT_EQ(manifest["flags"], nlohmann::json({"--server-url", "http://content.example/"}));
  // Every file it names is in the site, and the built story mounts where the player looks.
  for (const auto& file : manifest["files"])
    EXPECT_TRUE(fs::is_regular_file(site.path / file["name"].get<std::string>())) << file;
  plat::Resources resources;
  ASSERT_TRUE(resources.mount((site.path / "data/story.zip").string()));
  EXPECT_NE(ReadFile(site.path / "data/story.zip").find("lumoxImg/scn_jp/scn1_c"),
            std::string::npos);
  // The Japanese font keeps only the characters used: far smaller than the whole one.
  EXPECT_LT(fs::file_size(site.path / "fonts/japanese.ttf"), 1'000'000u);
  EXPECT_NE(ReadFile(site.path / "fonts/fonts.conf").find("/fonts/japanese.ttf"),
            std::string::npos);
  EXPECT_NE(out.str().find("site " + site.path.string() + ": "), std::string::npos) << out.str();
  EXPECT_FALSE(fs::exists(site.path / ".story-build"));
  // The sounds are not in the page's download but beside it, under their resource names, and
  // the manifest names each.
  EXPECT_EQ(ReadFile(site.path / "data/assets.zip").find("lumoxSnd/"), std::string::npos);
  ASSERT_TRUE(manifest["sounds"].is_array()) << manifest;
  EXPECT_NE(std::find(manifest["sounds"].begin(), manifest["sounds"].end(), "lumoxSnd/title.ogg"),
            manifest["sounds"].end())
      << manifest["sounds"];
  const fs::path assets = fs::path(plat::Resources::builtInDir()) / "assets";
  for (const auto& sound : manifest["sounds"])
    EXPECT_EQ(ReadFile(site.path / sound.get<std::string>()),
              ReadFile(assets / sound.get<std::string>()))
        << sound;
}

TEST(WebCommand, ASiteWithoutARuntimeOrAStoryIsOneLine) {
  Folder empty, site;
  std::ostringstream out, err;
  EXPECT_EQ(WebCommand({KS_TEST_DATA_DIR "/story", site.path.string(), "", empty.path.string()},
                       out, err),
            1);
  EXPECT_NE(err.str().find("index.html:1: error: no web runtime here"), std::string::npos)
      << err.str();
  Folder runtime;
  std::ostringstream err2;
  EXPECT_EQ(WebCommand({(empty.path / "none").string(), site.path.string(), "",
                        FakeRuntime(runtime.path).string()},
                       out, err2),
            1);
  EXPECT_EQ(err2.str(), (empty.path / "none").string() + ":1: error: not a folder\n");
}

}  // namespace
