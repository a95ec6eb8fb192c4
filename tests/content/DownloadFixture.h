#pragma once
// What the download tests share: a data folder, a server whose replies each test shapes, bundle
// archives, and a world with the manager over them.

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ContentWorld.h"
#include "LocalServer.h"
#include "content/Loading.h"
#include "persist/Save.h"
#include "platform/Log.h"
#include "scene/Scripts.h"
#include "tests/common/TempFolder.h"
#include "tools/BundleZip.h"

namespace fs = std::filesystem;

using kstest::ReadFile;
using kstest::TempFolder;
using kstest::WriteFile;

/// A bundle archive holding one text resource "<key>/id" with `text`.
inline std::string BundleOf(const std::string& key, const std::string& text) {
  std::string error;
  return *WriteZip({{key + "/id.txt", text}}, error);
}

/// How the server answers one path.
struct Reply {
  Reply(int status = 200, std::string body = {}) : status(status), body(std::move(body)) {}
  int status;
  std::string body;
  bool announce = true;                      ///< Send Content-Length (else chunked).
  std::optional<std::size_t> length;         ///< Announce this instead of the body's size.
  std::size_t cutAfter = std::string::npos;  ///< Close the connection after this many bytes.
  std::size_t step = 1 << 30;                ///< Bytes per write...
  std::chrono::milliseconds pause{0};        ///< ...and the pause before each...
  std::size_t pauseFrom = 0;                 ///< ...once this many bytes have gone (a write
                                             ///< before stops there).
};

/// cpp-httplib on 127.0.0.1 answering "/kpw/<path>" from a table of replies; others 404.
class BundleServer {
 public:
  BundleServer() {
    local.server.Get(R"(/kpw/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      Reply r;
      {
        std::lock_guard lock(mutex);
        requests.push_back(req.matches[1]);
        auto it = replies.find(req.matches[1]);
        if (it == replies.end()) {
          res.status = 404;
          return;
        }
        r = it->second;
      }
      Answer(r, res, stopping);
    });
  }
  ~BundleServer() {
    *stopping = true;
    local.server.stop();
  }
  void set(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex);
    replies[path] = std::move(reply);
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return requests;
  }
  std::string base() const { return local.url("/kpw/"); }

 private:
  static void Answer(const Reply& r, httplib::Response& res,
                     std::shared_ptr<std::atomic<bool>> stopping) {
    res.status = r.status;
    if (r.status == 302) res.set_header("Location", "/kpw/elsewhere");
    const std::size_t end = std::min(r.body.size(), r.cutAfter);
    auto sent = std::make_shared<std::size_t>(0);
    // One write per call; returning false closes the connection.
    auto next = [r, end, sent, stopping](httplib::DataSink& sink) {
      if (*sent >= end) {
        if (r.announce || end < r.body.size()) return false;
        sink.done();
        return true;
      }
      // Pauses in small steps, so that a server going away does not wait for them.
      const auto until = std::chrono::steady_clock::now() + r.pause;
      while (*sent >= r.pauseFrom && !*stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (*stopping) return false;
      // A write stops where the pauses begin.
      const std::size_t limit = *sent < r.pauseFrom ? r.pauseFrom : end;
      const std::size_t n = std::min({r.step, end - *sent, limit - *sent});
      *sent += n;
      return sink.write(r.body.data() + *sent - n, n);
    };
    const char* type = "application/octet-stream";
    if (r.announce)
      res.set_content_provider(
          r.length.value_or(r.body.size()), type,
          [next](std::size_t, std::size_t, httplib::DataSink& sink) { return next(sink); });
    else
      res.set_chunked_content_provider(
          type, [next](std::size_t, httplib::DataSink& sink) { return next(sink); });
  }

  std::shared_ptr<std::atomic<bool>> stopping = std::make_shared<std::atomic<bool>>(false);
  std::mutex mutex;
  std::map<std::string, Reply> replies;
  std::vector<std::string> requests;

 public:
  // Last, so that it goes first: its thread is joined while the handler's table still lives.
  LocalServer local;
};

/// Records the log lines that contain a text.
struct LogLines {
  LogLines() {
    plat::forceDiagnosticLog(true);
    plat::setLogObserver([this](plat::LogLevel level, std::string_view line) {
      lines.emplace_back(line);
      if (level == plat::LogLevel::Error) errors.emplace_back(line);
    });
  }
  ~LogLines() {
    plat::setLogObserver(nullptr);
    plat::forceDiagnosticLog(false);
  }
  std::vector<std::string> with(std::string_view part) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }
  std::vector<std::string> lines, errors;
};

/// Whether `dir` refuses new files, after trying to make it so (as root only the immutable
/// attribute does).
inline bool MakeReadOnly(const std::string& dir) {
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  auto writable = [&] {
    const std::string probe = dir + "/probe";
    std::ofstream out(probe);
    const bool ok = static_cast<bool>(out);
    out.close();
    fs::remove(probe);
    return ok;
  };
  if (!writable()) return true;
  if (std::system(("chattr +i '" + dir + "' 2>/dev/null").c_str()) != 0) return false;
  return !writable();
}

inline void MakeWritable(const std::string& dir) {
  if (std::system(("chattr -i '" + dir + "' 2>/dev/null").c_str()) != 0) {
  }
  fs::permissions(dir, fs::perms::owner_all);
}

/// A data folder holding bundles a and b (stamp 1, mounted), a server offering newer ones, and a
/// world whose manager reads that server. The store lives in memory, or with `onDisk` in a file
/// of a folder of its own.
struct Rig {
  explicit Rig(std::vector<std::string> keys = {"a", "b"}, std::string base = "",
               bool onDisk = false) {
    if (onDisk) {
      storePath = storeFolder.path.string() + "/store.db";
      w.store = plat::KeyValueStore::open(storePath);
      w.world.setStore(w.store.get());
    }
    savedUrl = PersistAsset::WebAssetPath;
    savedData = PersistAsset::PersistentDataPath;
    PersistAsset::WebAssetPath = base.empty() ? server.base() : base;
    PersistAsset::PersistentDataPath = data.path;
    std::string stored, list;
    for (const std::string& key : keys) {
      fresh[key] = BundleOf(key, "new " + key);
      list += key + "\t2\t" + std::to_string(fresh[key].size()) + "\n";
      server.set("mac/" + key + ".lumoxweb", {200, fresh[key]});
      if (key == "c") continue;  // c is new on the server
      old[key] = BundleOf(key, "old " + key);
      WriteFile(bundles() / key, old[key]);
      if (!stored.empty()) stored += "\n";
      stored += key + "\t1\t" + std::to_string(old[key].size());
    }
    server.set("mac/mac.txt", {200, list});
    storedList = stored;
    w.store->set("KPW_BUNDLES", stored);
    PersistAsset::MountStoredBundles(*w.store, w.resources);
    // The layouts and art of the scenes, behind the bundles.
    w.resources.mountBuiltIn();
    RegisterGameScripts(w.world.scripts());
    save = &Save::Create(*w.store, [this](const std::string& name) {
      return w.resources.load(name, plat::ResourceKind::Text);
    });
    save->UnitsDt[3].SaveName = "slot three";
    save->UnitsDt[3].DataSave(3);
    slotRecord = w.store->get("KPW_num3");
  }
  ~Rig() {
    PersistAsset::WebAssetPath = savedUrl;
    PersistAsset::PersistentDataPath = savedData;
  }
  fs::path bundles() const { return fs::path(data.path) / "bundles"; }
  std::string id(const std::string& key) {
    return w.resources.load(key + "/id", plat::ResourceKind::Text).value_or("(none)");
  }

  /// Reads the list, downloads what it needs and frames on until the download is over.
  PersistAsset::State run() {
    PersistAsset& pa = PersistAsset::instance(w.world);
    plat::SceneObject& holder = w.world.createObject("Loading");
    w.world.routines().start(holder, pa.ReadBundleInfo([&] {
      listRead = true;
      pa.AssetBundleDownload([&] { ++completions; });
    }));
    w.framesUntil([&] {
      // The stored list changes once, when the whole download has arrived.
      if (pa.state != PersistAsset::State::Success)
        storedChangedEarly |= w.store->get("KPW_BUNDLES") != storedList;
      return pa.state == PersistAsset::State::Success || pa.state == PersistAsset::State::NetError;
    });
    EXPECT_TRUE(listRead);
    EXPECT_FALSE(storedChangedEarly);
    return pa.state;
  }

  /// After a failure: the files, their mounts and the stored list as they were, no temporary.
  void expectUntouched() {
    for (const auto& [key, bytes] : old) {
      EXPECT_TRUE(ReadFile(bundles() / key) == bytes) << key;
      EXPECT_EQ(id(key), "old " + key);
    }
    EXPECT_EQ(id("c"), "(none)");
    EXPECT_FALSE(fs::exists(fs::path(data.path) / "bundles.download"));
    EXPECT_EQ(w.store->get("KPW_BUNDLES"), storedList);
    EXPECT_EQ(w.store->get("KPW_num3"), slotRecord);
    EXPECT_EQ(save->UnitsDt[3].SaveName, "slot three");
  }

  // The loading scene, started for `task` and `lang`; its component.
  Loading& openScene(PersistAsset::Task task = PersistAsset::Task::ChangeLang,
                     const std::string& lang = "en") {
    PersistAsset& pa = PersistAsset::instance(w.world);
    pa.task = task;
    pa.Lang = lang;
    EXPECT_TRUE(w.world.loadSceneNow("Loading"));
    w.frame();  // the component starts
    return *w.world.find("Loading")->behaviour<Loading>();
  }
  /// Presses OK as a player would: a click on the shown button.
  void press(Loading& scene) {
    ASSERT_TRUE(scene.BtnOK->activeInHierarchy());
    scene.BtnOK->button()->click();
  }
  /// From the language text (or the failure text) through the prompt to the end of the
  /// download, frames at `timeScale` times the wall clock: the end is Success or the failure
  /// text, which a failed list reading shows without a prompt.
  void download(Loading& scene) {
    PersistAsset& pa = *PersistAsset::registered();
    if (scene.state == Loading::State::BeforeDl && !pa.ReadingList()) press(scene);
    w.framesUntil([&] { return !pa.ReadingList(); });
    w.frame();  // the scene sees how the reading ended
    if (scene.state == Loading::State::BeforeDl) {
      EXPECT_EQ(scene.MessTxt->text, Loading::FailedText);
      return;
    }
    ASSERT_EQ(scene.state, Loading::State::DownloadInfo);
    press(scene);
    w.framesUntil([&] {
      return scene.state == Loading::State::Success || (scene.state == Loading::State::BeforeDl &&
                                                        scene.MessTxt->text == Loading::FailedText);
    });
  }

  TempFolder data, storeFolder;
  std::string storePath;  ///< The store's file when on disk.
  BundleServer server;
  ContentWorld w;
  LogLines log;
  Save* save = nullptr;
  std::string slotRecord;
  std::map<std::string, std::string> old, fresh;
  std::string storedList, savedUrl, savedData;
  bool listRead = false, storedChangedEarly = false;
  int completions = 0;
};
