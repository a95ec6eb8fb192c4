// Bundle downloads against real servers on 127.0.0.1: what arrives whole goes into place, and
// every failure leaves the files in place, the mounts and the stored list as they were.
#include <gtest/gtest.h>

#include <functional>

#include "DownloadFixture.h"
#include "content/FileDownloadHandler.h"
#include "platform/KeyValueStore.h"
#include "tests/common/RawHttpServer.h"

namespace {

using State = PersistAsset::State;

TEST(DownloadTest, ABodyCutShortWithoutALengthFails) {
  // libcurl ends such a body without an error: only the size tells.
  const std::string a = BundleOf("a", "new a"), b = BundleOf("b", "new b");
  const std::map<std::string, std::string> replies = {
      {"/kpw/mac/mac.txt", RawHttpServer::Ok("a\t2\t" + std::to_string(a.size()) + "\nb\t2\t" +
                                             std::to_string(b.size()) + "\n")},
      {"/kpw/mac/a.lumoxweb", RawHttpServer::Ok(a)},
      {"/kpw/mac/b.lumoxweb",
       "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + b.substr(0, b.size() / 2)}};
  RawHttpServer raw([&](const std::string& path, const RawHttpServer::Send& send) {
    auto it = replies.find(path);
    send(it != replies.end() ? it->second : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  });
  Rig r({"a", "b"}, raw.url("/kpw/"));
  EXPECT_EQ(r.run(), State::NetError);
  r.expectUntouched();
}

TEST(DownloadTest, ThreeDownloadsWithTheSecondFailingStopTheOthers) {
  Rig r({"a", "b", "c"});
  for (const std::string key : {"a", "c"}) {
    Reply slow{200, r.fresh[key]};
    slow.step = 16;
    slow.pause = std::chrono::milliseconds(30);
    r.server.set("mac/" + key + ".lumoxweb", slow);
  }
  r.server.set("mac/b.lumoxweb", {404, ""});
  EXPECT_EQ(r.run(), State::NetError);
  EXPECT_EQ(r.log.with("Abort 残り = "),
            (std::vector<std::string>{"Abort 残り = 1", "Abort 残り = 0"}));
  r.expectUntouched();
}

TEST(DownloadTest, NothingToLoadCompletesOnTheNextFrame) {
  Rig r;
  r.server.set("mac/mac.txt", {200, r.storedList});  // the same stamps: nothing is newer
  PersistAsset& pa = PersistAsset::instance(r.w.world);
  pa.task = PersistAsset::Task::ChangeLang;
  EXPECT_EQ(r.run(), State::Success);
  EXPECT_EQ(r.completions, 1);
  EXPECT_EQ(r.id("a"), "old a");
  EXPECT_TRUE(r.server.seen().size() == 1);  // the list only
}

TEST(DownloadTest, AnAbortWhileNothingRunsEndsInNetError) {
  Rig r;
  PersistAsset& pa = PersistAsset::instance(r.w.world);
  for (auto& [key, e] : pa.Bundles) e.NeedLoad = false;
  pa.AssetBundleDownload([&] { ++r.completions; });
  EXPECT_EQ(pa.state, State::DownLoading);  // never complete inside the call
  pa.state = State::Abort;
  r.w.frame();
  EXPECT_EQ(pa.state, State::NetError);
  EXPECT_EQ(r.completions, 0);
}

TEST(DownloadTest, ALongListRunsAFewDownloadsAtATime) {
  // Every entry's download once held a buffer from the start, however many waited their turn.
  Rig r({"a"});
  std::string list;
  for (int i = 0; i < 200; ++i) {
    const std::string key = "k" + std::to_string(i);
    const std::string body = BundleOf(key, key);
    list += key + "\t2\t" + std::to_string(body.size()) + "\n";
    r.server.set("mac/" + key + ".lumoxweb", {200, body});
  }
  r.server.set("mac/mac.txt", {200, list});
  PersistAsset& pa = PersistAsset::instance(r.w.world);
  int most = 0;
  r.w.world.addFramePoller([&] { most = std::max(most, pa.DownloadingConut); });
  EXPECT_EQ(r.run(), State::Success);
  EXPECT_GT(most, 0);
  EXPECT_LE(most, static_cast<int>(PersistAsset::DownloadWindow));
  EXPECT_EQ(r.id("k199"), "k199");
}

TEST(DownloadTest, TheServerNameIsOnePathSegment) {
  Rig r({"a"});
  const std::string name = "a b#?";
  r.server.set("mac/mac.txt", {200, name + "\t2\t" + std::to_string(r.fresh["a"].size())});
  r.server.set("mac/" + name + ".lumoxweb", {200, r.fresh["a"]});
  EXPECT_EQ(r.run(), State::Success);
  EXPECT_EQ(r.server.seen().back(), "mac/" + name + ".lumoxweb");
  EXPECT_TRUE(ReadFile(r.bundles() / "a b#?") == r.fresh["a"]);
}

TEST(DownloadTest, ARetryAfterAFailureFetchesAgain) {
  // The merge is not idempotent: a second reading must start from what is in place.
  Rig r;
  r.server.set("mac/b.lumoxweb", {500, ""});
  ASSERT_EQ(r.run(), State::NetError);
  r.server.set("mac/b.lumoxweb", {200, r.fresh["b"]});
  EXPECT_EQ(r.run(), State::Success);
  EXPECT_EQ(r.id("b"), "new b");
}

TEST(DownloadTest, AStoredBundleWhoseFileHasGoneIsFetchedAgain) {
  // The server lists what is stored, stamp for stamp; b's file was deleted by hand.
  Rig r;
  r.server.set("mac/mac.txt", {200, "a\t1\t" + std::to_string(r.old["a"].size()) + "\nb\t1\t" +
                                        std::to_string(r.fresh["b"].size()) + "\n"});
  fs::remove(r.bundles() / "b");
  PersistAsset::instance(r.w.world).task = PersistAsset::Task::ChangeLang;  // not everything
  EXPECT_EQ(r.run(), State::Success);
  EXPECT_EQ(r.server.seen(), (std::vector<std::string>{"mac/mac.txt", "mac/b.lumoxweb"}));
  EXPECT_TRUE(ReadFile(r.bundles() / "b") == r.fresh["b"]);
  EXPECT_EQ(r.id("b"), "new b");
  EXPECT_EQ(r.id("a"), "old a");
}

TEST(DownloadTest, AHostileListWritesNothingOutsideTheBundleFolder) {
  Rig r;
  r.w.store = plat::KeyValueStore::openInFolder(r.data.path);
  r.w.world.setStore(r.w.store.get());
  r.w.store->set("marker", "kept");
  r.w.store->set("KPW_BUNDLES", r.storedList);
  r.w.store->commit();
  const std::string body = BundleOf("k", "k");
  std::string list = "..\t2\t5\n.\t2\t5\na/b\t2\t5\n/abs\t2\t5\n\t2\t5\n";
  list +=
      std::string(plat::KeyValueStore::fileName()) + "\t2\t" + std::to_string(body.size()) + "\n";
  r.server.set("mac/" + std::string(plat::KeyValueStore::fileName()) + ".lumoxweb", {200, body});
  for (int i = 0; i < 5000; ++i) list += "k" + std::to_string(i) + "\t2\t5\n";  // all 404
  r.server.set("mac/mac.txt", {200, list});
  EXPECT_EQ(r.run(), State::NetError);

  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(r.data.path))
    top.insert(entry.path().filename().string());
  for (const auto& name : top)
    EXPECT_TRUE(name == "bundles" || name.starts_with(plat::KeyValueStore::fileName())) << name;
  EXPECT_EQ(r.w.store->get("marker"), "kept");
  auto reopened = plat::KeyValueStore::open((fs::path(r.data.path) / "kamishibai.db").string());
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->get("marker"), "kept");
  EXPECT_EQ(r.log.with("is not a plain file name").size(), 5u);
  // The catalogue after the failure is what the server listed minus the unsafe lines.
  EXPECT_EQ(PersistAsset::registered()->Bundles.size(), 5003u);
}

TEST(DownloadTest, ProgressCountsThisDownloadsBundles) {
  Rig r;
  PersistAsset& pa = PersistAsset::instance(r.w.world);
  EXPECT_EQ(pa.DownloadProgress(), 0.0f);  // nothing started: a zero divisor gives 0
  pa.Bundles.find("a")->FileSize = 1000;
  pa.Bundles.find("b")->FileSize = 3000;
  pa.Bundles.find("a")->NeedLoad = true;
  pa.Bundles.find("b")->NeedLoad = true;
  r.server.set("mac/a.lumoxweb", {404, ""});
  pa.AssetBundleDownload({});
  pa.Bundles.find("a")->dlSize = 500;
  pa.Bundles.find("b")->dlSize = 0;
  EXPECT_FLOAT_EQ(pa.DownloadProgress(), 0.125f);
  pa.Bundles.find("b")->dlSize = 9000;
  EXPECT_FLOAT_EQ(pa.DownloadProgress(), 1.0f);  // clamped
}

TEST(DownloadTest, LoadAssetOpensADownloadedBundle) {
  Rig r;
  PersistAsset& pa = PersistAsset::instance(r.w.world);
  EXPECT_EQ(pa.LoadAsset("a", "a/id", plat::ResourceKind::Text), "old a");
  EXPECT_EQ(pa.LoadAsset("a", "a/none", plat::ResourceKind::Text), std::nullopt);
  EXPECT_EQ(r.log.with("Asset not found : a/none").size(), 1u);
  EXPECT_EQ(pa.LoadAsset("zz", "a/id", plat::ResourceKind::Text), std::nullopt);
  EXPECT_EQ(r.log.with("zz is not found").size(), 1u);
  // Opened on its own: replacing the file leaves the opened bundle readable as it was.
  WriteFile(r.bundles() / "a.next", BundleOf("a", "newer"));
  fs::rename(r.bundles() / "a.next", r.bundles() / "a");
  EXPECT_EQ(pa.LoadAsset("a", "a/id", plat::ResourceKind::Text), "old a");

  WriteFile(r.bundles() / "b", "truncated");
  EXPECT_EQ(pa.LoadAsset("b", "b/id", plat::ResourceKind::Text), std::nullopt);
  EXPECT_EQ(pa.state, State::Error);
  EXPECT_EQ(r.w.store->get("KPW_BUNDLES"), "");
}

TEST(DownloadTest, StartUpMountsStoredBundlesAndClearsLeftovers) {
  TempFolder data;
  const std::string saved = PersistAsset::PersistentDataPath;
  PersistAsset::PersistentDataPath = data.path;
  const fs::path bundles = fs::path(data.path) / "bundles";
  WriteFile(bundles / "scn", BundleOf("scn", "stored scn"));
  WriteFile(bundles / "bg", "not an archive");
  WriteFile(fs::path(data.path) / "bundles.download" / "new" / "scn", "half");
  // A run killed while it moved files: the file it had set aside comes back.
  WriteFile(fs::path(data.path) / "bundles.download" / "old" / "ev", BundleOf("ev", "old ev"));
  auto store = plat::KeyValueStore::inMemory();
  plat::Resources resources;
  store->set("KPW_BUNDLES", "../x\t1\t1\nmissing\t1\t1\nev\t1\t1\nscn\t1\t1");
  PersistAsset::MountStoredBundles(*store, resources);
  EXPECT_EQ(resources.load("scn/id", plat::ResourceKind::Text), "stored scn");
  EXPECT_EQ(resources.load("ev/id", plat::ResourceKind::Text), "old ev");
  EXPECT_FALSE(fs::exists(fs::path(data.path) / "bundles.download"));
  EXPECT_EQ(store->get("KPW_BUNDLES"), "../x\t1\t1\nmissing\t1\t1\nev\t1\t1\nscn\t1\t1");

  // A stored bundle that does not mount: the stored list goes, the manager starts in Error.
  store->set("KPW_BUNDLES", "bg\t1\t1");
  LogLines log;
  PersistAsset::MountStoredBundles(*store, resources);
  EXPECT_EQ(store->get("KPW_BUNDLES"), "");
  // Named once as an error, as the other start-up faults are.
  EXPECT_EQ(
      log.with((bundles / "bg").string() +
               ": the downloaded bundle does not open; the stored list KPW_BUNDLES is deleted")
          .size(),
      1u);
  {
    ContentWorld w;
    EXPECT_EQ(PersistAsset::instance(w.world).state, State::Error);
  }
  // It is the first manager's to report: the next one starts as the stored list says.
  {
    ContentWorld w;
    EXPECT_EQ(PersistAsset::instance(w.world).state, State::Possible);
  }
  PersistAsset::PersistentDataPath = saved;
}

TEST(DownloadTest, TheSinkRefusesWhatDoesNotFit) {
  TempFolder data;
  const std::string path = data.path.string() + "/f";
  const std::uint8_t bytes[] = {1, 2, 3, 4};
  FileDownloadHandler fits(path, std::vector<char>(16), 4);
  EXPECT_EQ(fits.GetProgress(), 0.0f);  // no length announced
  EXPECT_TRUE(fits.ReceiveData(bytes, 3));
  EXPECT_FALSE(fits.ReceiveData(bytes, 2));  // 5 > 4
  EXPECT_NE(fits.failure, "");
  FileDownloadHandler exact(path, std::vector<char>(16), 4);
  exact.ReceiveContentLength(4);
  EXPECT_TRUE(exact.ReceiveData(bytes, 2));
  EXPECT_FLOAT_EQ(exact.GetProgress(), 0.5f);
  EXPECT_TRUE(exact.ReceiveData(bytes, 2));
  exact.CompleteContent();
  EXPECT_FALSE(exact.ReceiveData(bytes, 1));  // closed
  EXPECT_EQ(exact.Verify(), "");
  EXPECT_EQ(ReadFile(path), std::string("\1\2\1\2", 4));
  FileDownloadHandler announcedOther(path, std::vector<char>(16), 4);
  announcedOther.ReceiveContentLength(5);
  EXPECT_FALSE(announcedOther.ReceiveData(bytes, 1));
}

}  // namespace
