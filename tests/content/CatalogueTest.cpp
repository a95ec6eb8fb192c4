// The bundle catalogue: creation from the stored list, the merge rules, the stored list text.
#include <gtest/gtest.h>

#include "ContentWorld.h"
#include "persist/Records.h"
#include "platform/Log.h"

namespace {

using Task = PersistAsset::Task;

// Counts Unload calls in the test's own variable, because the merge may destroy the bundle before
// the test reads the count.
struct CountingBundle : ContentBundle {
  explicit CountingBundle(int& unloads) : unloads(unloads) {}
  void Unload() override { ++unloads; }
  int& unloads;
};

// The first manager() call creates the manager, which reads KPW_BUNDLES then; a test that needs a
// stored list must set it before that call.
class CatalogueTest : public ::testing::Test {
 protected:
  PersistAsset& manager() { return PersistAsset::instance(w.world); }
  // Merges a list text as the server list would be.
  bool merge(const std::string& list) {
    // The last argument is the source name that error lines start with, as in "list:2: ".
    return manager().AddBundleInfo(records::SplitLines(list), true, "list");
  }
  // Writes each entry as key=WebName with + when it needs a download and - when not, so one
  // comparison covers keys, names, flags and order.
  std::string needs() {
    std::string out;
    for (const auto& [key, e] : manager().Bundles)
      out += key + "=" + e.WebName + (e.NeedLoad ? "+ " : "- ");
    return out;
  }

  ContentWorld w;
};

TEST_F(CatalogueTest, CreationReadsTheStoredListAndSurvivesSceneChanges) {
  const std::string stored = "a\t5\t100\nb\t7\t200";
  w.store->set("KPW_BUNDLES", stored);
  PersistAsset& pa = manager();
  EXPECT_EQ(&PersistAsset::instance(w.world), &pa);
  EXPECT_EQ(needs(), "a=a- b=b- ");
  EXPECT_EQ(pa.BundleInfoToString(), stored);
  EXPECT_EQ(pa.state, PersistAsset::State::Possible);
  EXPECT_EQ(pa.task, Task::FirstDl);
  EXPECT_EQ(pa.Lang, "jp");
  EXPECT_EQ(pa.PlatformName(), "mac");
  EXPECT_EQ(pa.WebPath, PersistAsset::WebAssetPath + "mac");
  // Being a persistent root is what carries the manager over a scene change; no scene is loaded
  // here.
  ASSERT_EQ(w.world.persistentRoots().size(), 1u);
  EXPECT_EQ(w.world.persistentRoots()[0]->name(), "PersistAsset");
}

TEST_F(CatalogueTest, ThePlatformFolderFollowsTheDevice) {
  w.input.platform = plat::PlatformKind::Android;
  // The platform reaches the world only through a frame, so one must run before the manager is
  // created.
  w.frame();
  EXPECT_EQ(manager().Platform, "and");
  EXPECT_TRUE(manager().WebPath.ends_with("/and"));
}

TEST_F(CatalogueTest, ASecondComponentDestroysItsOwnObject) {
  PersistAsset& first = manager();
  first.Bundles.add("kept", BundleInfo("kept", 1, 1, false));
  std::string warning;
  plat::setLogObserver([&](plat::LogLevel, std::string_view m) { warning = m; });
  plat::SceneObject& other = w.world.createObject("FromLayout");
  other.addBehaviour(std::make_unique<PersistAsset>());
  w.frame();
  // The observer captures a local by reference and must be gone before the test returns.
  plat::setLogObserver(nullptr);
  EXPECT_EQ(warning, "Already exist PersistAsset");
  EXPECT_EQ(w.world.find("FromLayout"), nullptr);
  EXPECT_EQ(PersistAsset::registered(), &first);
  EXPECT_EQ(first.Bundles.size(), 1u);
}

// With "en", scn_en is filed under the key scn, while scn_jp, scn_th and bg_01 leave no entry.
// _x_en keeps its whole name as key in both languages.
TEST_F(CatalogueTest, LanguageSuffixesPickTheVariantOfTheWantedLanguage) {
  struct Case {
    const char* lang;
    const char* expected;
  };
  const Case cases[] = {
      {"en", "scn=scn_en+ bg=bg+ _x_en=_x_en+ "},
      {"th", "scn=scn_th+ bg=bg+ _x_en=_x_en+ "},
  };
  for (const auto& c : cases) {
    manager().ClearBundles();
    manager().Lang = c.lang;
    EXPECT_TRUE(
        merge("scn_jp\t1\t10\nscn_en\t1\t10\nscn_th\t1\t10\nbg\t1\t5\nbg_01\t1\t5\n_x_en\t1\t1"));
    EXPECT_EQ(needs(), c.expected) << c.lang;
  }
}

TEST_F(CatalogueTest, CrLfEmptyLinesAndExtraFieldsMergeLikeAPlainList) {
  merge("a\t1\t10\nb\t2\t20");
  std::string plain = manager().BundleInfoToString() + needs();
  // Without this, entries left from the first merge could hide a line that the second one lost.
  manager().ClearBundles();
  merge("a\t1\t10\tx\r\n\r\nb\t2\t20\textra\tmore\r\n\r\n\n");
  EXPECT_EQ(manager().BundleInfoToString() + needs(), plain);
}

// The stored stamp is 5. A newer server stamp asks for a download and keeps the loaded bundle; an
// equal one does so only under FirstDl, which also unloads and drops the bundle. An older stamp
// under Update asks for nothing, yet the entry takes the server's stamp, size and web name in
// every case.
TEST_F(CatalogueTest, TheMergeRuleDependsOnTimeStampAndTask) {
  struct Case {
    Task task;
    int serverStamp;
    bool need, released;
  };
  const Case cases[] = {
      {Task::ChangeLang, 5, false, false}, {Task::ChangeLang, 6, true, false},
      {Task::Update, 4, false, false},     {Task::FirstDl, 5, true, true},
      {Task::FirstDl, 6, true, false},
  };
  for (const auto& c : cases) {
    w.store->set("KPW_BUNDLES", "scn\t5\t100\nold\t1\t1");
    // The manager of the previous case must be destroyed, and a frame run, before manager() can
    // create one that reads the list just stored.
    if (PersistAsset* pa = PersistAsset::registered()) w.world.destroy(pa->owner());
    w.frame();
    PersistAsset& pa = manager();
    pa.Lang = "en";
    pa.task = c.task;
    int unloads = 0;
    pa.Bundles.find("scn")->bundle = std::make_unique<CountingBundle>(unloads);
    EXPECT_TRUE(merge("scn_en\t" + std::to_string(c.serverStamp) + "\t300\nnew\t1\t7"));
    BundleInfo& e = *pa.Bundles.find("scn");
    EXPECT_EQ(e.NeedLoad, c.need) << c.serverStamp;
    EXPECT_EQ(unloads, c.released ? 1 : 0) << c.serverStamp;
    EXPECT_EQ(e.bundle == nullptr, c.released) << c.serverStamp;
    EXPECT_EQ(e.WebName, "scn_en");
    EXPECT_EQ(e.TimeStamp, c.serverStamp);
    EXPECT_EQ(e.FileSize, 300u);
    EXPECT_FALSE(pa.Bundles.find("old")->NeedLoad);  // not on the server list: unchanged
    EXPECT_TRUE(pa.Bundles.find("new")->NeedLoad);
    EXPECT_EQ(pa.BundleInfoToString(),
              "scn\t" + std::to_string(c.serverStamp) + "\t300\nold\t1\t1\nnew\t1\t7");
  }
}

// The sum includes a, which needs no download: 3000000 + 2500000 = 5500000.
TEST_F(CatalogueTest, TotalSizeCountsEveryEntry) {
  w.store->set("KPW_BUNDLES", "a\t1\t3000000");
  merge("b\t1\t2500000");
  EXPECT_FALSE(manager().Bundles.find("a")->NeedLoad);
  EXPECT_EQ(manager().GetToalSize(), 5500000u);
}

TEST_F(CatalogueTest, ABadNumberStopsTheMergeAtItsLine) {
  // Besides text, a negative size and an empty stamp, these hold the first values past a signed
  // 32-bit stamp (2147483647) and an unsigned 64-bit size.
  const char* badLines[] = {
      "b\t1\tx", "b\tx\t1", "b\t1\t-5", "b\t2147483648\t1", "b\t1\t18446744073709551616", "b\t\t1"};
  for (const char* bad : badLines) {
    manager().ClearBundles();
    std::string error;
    plat::setLogObserver([&](plat::LogLevel, std::string_view m) { error = m; });
    EXPECT_FALSE(merge(std::string("a\t1\t10\n") + bad + "\nc\t1\t10")) << bad;
    plat::setLogObserver(nullptr);
    // Nothing is rolled back: a stays merged, and c, after the bad line, is not reached.
    EXPECT_EQ(needs(), "a=a+ ") << bad;
    EXPECT_TRUE(error.starts_with("list:2: ")) << error;
  }
}

TEST_F(CatalogueTest, ABadStoredListLeavesTheManagerNotDownloaded) {
  w.store->set("KPW_BUNDLES", "a\t1\t10\nb\tnope\t1");
  EXPECT_EQ(manager().state, PersistAsset::State::NotDownload);
  // The entry before the bad line stays in the catalogue even though the state is NotDownload.
  EXPECT_EQ(manager().Bundles.size(), 1u);
}

TEST_F(CatalogueTest, KeysThatCouldLeaveTheDataFolderAreSkipped) {
  int warnings = 0;
  plat::setLogObserver([&](plat::LogLevel level, std::string_view) {
    warnings += level == plat::LogLevel::Warning;
  });
  EXPECT_TRUE(
      merge("../evil\t1\t1\na/b\t1\t1\n..\\x\t1\t1\nC:x\t1\t1\n/abs\t1\t1\n..\t1\t1\n\t1\t1\n"
            "../up_jp\t1\t1\nok\t1\t1"));
  plat::setLogObserver(nullptr);
  // One warning for each refused line, the empty key and the suffixed ../up_jp included; the merge
  // still succeeds and takes ok.
  EXPECT_EQ(warnings, 8);
  EXPECT_EQ(needs(), "ok=ok+ ");
}

TEST_F(CatalogueTest, ClearBundlesEmptiesTheCatalogueAndTheStoredList) {
  w.store->set("KPW_BUNDLES", "a\t1\t10");
  manager().ClearBundles();
  EXPECT_TRUE(manager().Bundles.empty());
  EXPECT_EQ(w.store->get("KPW_BUNDLES"), "");
  EXPECT_EQ(manager().BundleInfoToString(), "");
}

TEST_F(CatalogueTest, StorePassThroughs) {
  manager().SetString("KPW_num1", "v");
  EXPECT_EQ(manager().GetString("KPW_num1"), "v");
  // A key never stored reads as an empty string, just like a stored empty value.
  EXPECT_EQ(manager().GetString("never"), "");
  manager().PrefsSave();
}

}  // namespace
