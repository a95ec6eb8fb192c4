// A language change in one process: the bundles of the test story's part one in English and
// Japanese, downloaded by the loading scene, swap what the game scene plays and the label table.
#include <gtest/gtest.h>

#include <sstream>

#include "DownloadFixture.h"
#include "scenario/GString.h"
#include "tools/BundleCommand.h"

namespace {

struct Swap {
  Swap() {
    std::ostringstream err;
    EXPECT_EQ(BundleCommand(KS_TEST_DATA_DIR "/content", out.path, "mac", err), 0) << err.str();
    local.server.set_mount_point("/", out.path);
    savedUrl = PersistAsset::WebAssetPath;
    savedData = PersistAsset::PersistentDataPath;
    PersistAsset::WebAssetPath = local.url("/");
    PersistAsset::PersistentDataPath = data.path;
    w.resources.mountBuiltIn();
    RegisterGameScripts(w.world.scripts());
    save = &Save::Create(*w.store, [this](const std::string& name) {
      return w.resources.load(name, plat::ResourceKind::Text);
    });
    GString::Create(*w.resources.load("Common/GStrings", plat::ResourceKind::Text));
  }
  ~Swap() {
    PersistAsset::WebAssetPath = savedUrl;
    PersistAsset::PersistentDataPath = savedData;
  }

  void changeTo(const std::string& lang) {
    PersistAsset& pa = PersistAsset::instance(w.world);
    pa.task = PersistAsset::Task::ChangeLang;
    pa.Lang = lang;
    ASSERT_TRUE(w.world.loadSceneNow("Loading"));
    w.frame();
    Loading& scene = *w.world.find("Loading")->behaviour<Loading>();
    for (Loading::State wait : {Loading::State::DownloadInfo, Loading::State::Success}) {
      scene.BtnOK->button()->click();
      ASSERT_TRUE(w.framesUntil([&] { return scene.state == wait; }));
    }
  }

  /// The speaker and text of the first line of part one.
  std::pair<std::string, std::string> firstLine() {
    save->ExecScn = -1;
    EXPECT_TRUE(w.world.loadSceneNow("Game"));
    EXPECT_TRUE(w.framesUntil([&] {
      plat::SceneObject* next = w.world.find("NxtBtn");
      return next && next->activeInHierarchy();
    }));
    return {w.world.find("Talk")->text()->text, w.world.find("Serifu")->text()->text};
  }

  TempFolder out, data;
  LocalServer local;
  ContentWorld w;
  Save* save = nullptr;
  std::string savedUrl, savedData;
};

TEST(LanguageSwapTest, TheGameAndTheLabelsFollowTheDownloadedLanguage) {
  Swap s;
  using Line = std::pair<std::string, std::string>;
  s.changeTo("en");
  EXPECT_EQ(GString::GetInstance().Label("TITLE_SEL1"), "Part One&1");
  EXPECT_EQ(s.save->Skip.size(), 3u);
  EXPECT_EQ(s.firstLine(), (Line{"Akari", "Good morning! What a lovely day~."}));
  // Back to the Japanese bundle, the test story's part one.
  s.changeTo("jp");
  EXPECT_EQ(GString::GetInstance().Label("TITLE_SEL1"), "第一部&1");
  EXPECT_EQ(s.firstLine(), (Line{"あかり", "おはよう！今日はいい天気〜。"}));
}

}  // namespace
