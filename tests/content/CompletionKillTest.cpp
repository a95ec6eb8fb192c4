// A language change killed at a random moment of its completion (the files going into place,
// the commit, the clean-up), then a start on the same data folder: the bundles in place, the
// stored variants and the recorded language always agree, and nothing temporary is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "DownloadFixture.h"
#include "content/BundleList.h"
#include "scene/GameContext.h"

namespace {

constexpr int kKeys = 8;

std::string Key(int i) { return "k" + std::to_string(i); }

/// The child: a language change to English through the loading scene, on the data folder that
/// `PersistAsset::PersistentDataPath` names.
[[noreturn]] void ChangeToEnglish(const std::string& storePath) {
  ContentWorld w;
  w.store = plat::KeyValueStore::open(storePath);
  w.world.setStore(w.store.get());
  PersistAsset::MountStoredBundles(*w.store, w.resources);
  w.resources.mountBuiltIn();
  RegisterGameScripts(w.world.scripts());
  Save::Create(*w.store, [&](const std::string& name) {
    return w.resources.load(name, plat::ResourceKind::Text);
  });
  PersistAsset& pa = PersistAsset::instance(w.world);
  pa.task = PersistAsset::Task::ChangeLang;
  pa.Lang = "en";
  if (!w.world.loadSceneNow("Loading")) _exit(2);
  w.frame();
  Loading& scene = *w.world.find("Loading")->behaviour<Loading>();
  for (Loading::State next : {Loading::State::DownloadInfo, Loading::State::Success}) {
    scene.BtnOK->button()->click();
    if (!w.framesUntil([&] { return scene.state == next; })) _exit(3);
  }
  _exit(0);
}

TEST(CompletionKillTest, AKillAtAnyMomentOfTheCompletionLeavesFilesStoreAndLanguageInStep) {
  TempFolder data;
  BundleServer server;
  const std::string savedUrl = PersistAsset::WebAssetPath,
                    savedData = PersistAsset::PersistentDataPath;
  PersistAsset::WebAssetPath = server.base();
  PersistAsset::PersistentDataPath = data.path;
  const fs::path bundles = fs::path(data.path) / "bundles";
  const std::string storePath = data.path.string() + "/" + plat::KeyValueStore::fileName();
  std::string list;
  for (int i = 0; i < kKeys; ++i) {
    const std::string body = BundleOf(Key(i), "new " + Key(i));
    list += Key(i) + "_en\t1\t" + std::to_string(body.size()) + "\n";
    server.set("mac/" + Key(i) + "_en.lumoxweb", {200, body});
  }
  server.set("mac/mac.txt", {200, list});

  std::mt19937 random(20270105);
  int english = 0, japanese = 0;
  // The delay after the note grows from round to round, so that the kills land on both sides
  // of the commit whatever the machine's speed; the last ones may find the change complete.
  for (int round = 0; round < 64 && (round < 24 || english == 0 || japanese == 0); ++round) {
    SCOPED_TRACE(round);
    // What a Japanese download left: the variants in place under the same stamps.
    fs::remove_all(data.path);
    fs::create_directories(bundles);
    {
      GameContext context;
      auto store = plat::KeyValueStore::open(storePath);
      std::string stored, variants;
      for (int i = 0; i < kKeys; ++i) {
        const std::string body = BundleOf(Key(i), "old " + Key(i));
        WriteFile(bundles / Key(i), body);
        stored += (i ? "\n" : "") + Key(i) + "\t1\t" + std::to_string(body.size());
        variants += (i ? "\n" : "") + Key(i) + "\tjp";
      }
      store->set(PersistAsset::PrefName, stored);
      store->set(PersistAsset::VariantPrefName, variants);
      Save& save = Save::Create(*store);
      save.SysVar[Save::Language] = 1;
      ASSERT_TRUE(save.DataSave());
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ChangeToEnglish(storePath);
    // The note of the commit appears once every bundle has arrived and reached the disk.
    const fs::path note = fs::path(data.path) / "bundles.download" / "commit";
    int status = 0;
    bool exited = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(note) && std::chrono::steady_clock::now() < deadline)
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
    if (!exited) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % (500 + 1000 * round)));
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }

    // The next start.
    GameContext context;
    auto store = plat::KeyValueStore::open(storePath);
    plat::Resources resources;
    PersistAsset::MountStoredBundles(*store, resources);
    EXPECT_FALSE(fs::exists(fs::path(data.path) / "bundles.download"));
    const VariantMap variants = ParseVariantRecord(store->get(PersistAsset::VariantPrefName));
    ASSERT_EQ(variants.size(), static_cast<std::size_t>(kKeys));
    const std::string lang = variants.begin()->second;
    const int number = Save::Create(*store).SysVar[Save::Language];
    EXPECT_EQ(number, lang == "en" ? 2 : 1) << lang;
    for (int i = 0; i < kKeys; ++i) {
      EXPECT_EQ(variants.at(Key(i)), lang) << Key(i);
      EXPECT_EQ(resources.load(Key(i) + "/id", plat::ResourceKind::Text),
                (lang == "en" ? "new " : "old ") + Key(i));
    }
    (lang == "en" ? english : japanese) += 1;
  }
  // Kills landed on both sides of the commit.
  EXPECT_GT(english, 0);
  EXPECT_GT(japanese, 0);
  PersistAsset::WebAssetPath = savedUrl;
  PersistAsset::PersistentDataPath = savedData;
}

}  // namespace
