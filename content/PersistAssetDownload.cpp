// The downloader half of the content bundle manager: bundle downloads, progress, the move of a
// completed download into place, and access to downloaded bundles.
#include <filesystem>

#include "content/BundleList.h"
#include "content/PersistAsset.h"
#include "persist/Records.h"
#include "platform/Files.h"
#include "platform/HttpClient.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace {

// Inside the download folder: the new files, and the files they replace while they are moved.
constexpr const char* kNewFolder = "new";
constexpr const char* kOldFolder = "old";

/// Each key of a stored list text whose line is well-formed and safe, in order.
std::vector<std::string> StoredKeys(const std::string& stored) {
  std::vector<std::string> keys;
  for (std::string_view line : records::SplitLines(stored)) {
    BundleLine parsed = ParseBundleLine(line, "");
    if (parsed.kind == BundleLine::BadNumber) break;
    if (parsed.kind == BundleLine::Entry) keys.push_back(parsed.key);
  }
  return keys;
}

/// Puts back the files a killed run had moved aside and not yet replaced, then removes the rest
/// of the download folder.
void RecoverDownloadFolder(const std::string& savePath, const std::string& tempPath) {
  const std::string old = plat::joinPath(tempPath, kOldFolder);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(old, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string dest = plat::joinPath(savePath, name);
    if (!plat::isRegularFile(dest)) plat::moveFile(entry.path().string(), dest, nullptr);
  }
  plat::removeFolder(tempPath);
}

}  // namespace

void PersistAsset::MountStoredBundles(plat::KeyValueStore& store, plat::Resources& resources) {
  const std::string savePath = plat::joinPath(PersistentDataPath, BundleFolder);
  RecoverDownloadFolder(savePath, plat::joinPath(PersistentDataPath, DownloadFolder));
  storedBundleFailed_ = false;
  for (const std::string& key : StoredKeys(store.get(PrefName))) {
    const std::string path = plat::joinPath(savePath, key);
    if (!plat::isRegularFile(path)) continue;
    if (!resources.mount(path, true)) {
      // As for a bundle that does not open: the next download fetches everything again.
      plat::logError(path + ": the downloaded bundle does not open; the stored list " + PrefName +
                     " is deleted");
      store.remove(PrefName);
      store.commit();
      storedBundleFailed_ = true;
      return;
    }
  }
}

std::string PersistAsset::TempFileOf(const std::string& key) const {
  return plat::joinPath(plat::joinPath(TempPath, kNewFolder), key);
}

bool PersistAsset::NetCheck() {
  plat::HttpClient* http = world().http();
  if (http && http->networkReachable()) return true;
  plat::logDiagnostic("ネットワークに接続されていない");
  state = State::NetError;
  return false;
}

void PersistAsset::AssetBundleDownload(EndDelegate endNext) {
  EndAction = std::move(endNext);
  DownloadedCount = 0;
  state = State::DownLoading;
  DownloadingConut = 0;
  started_.clear();
  // Leftovers of an earlier attempt go; a folder that cannot be made fails each bundle below.
  plat::removeFolder(TempPath);
  std::string error;
  if (!plat::makeFolder(plat::joinPath(TempPath, kNewFolder), &error)) plat::logError(error);
  for (auto& [key, e] : Bundles) {
    plat::logDiagnostic("AB " + key + " : " + (e.NeedLoad ? "True" : "False"));
    if (!e.NeedLoad) continue;
    started_.push_back(key);
  }
  if (started_.empty()) {
    world().routines().start(owner(), Complete());
    return;
  }
  // Copied: a routine that fails at once must not disturb the walk.
  const std::vector<std::string> keys = started_;
  for (const std::string& key : keys) world().routines().start(owner(), LoadEachBundle(key));
}

plat::Routine PersistAsset::Complete() {
  // The new files reach the disk on a thread of their own, so that no frame waits for it.
  std::vector<std::string> files;
  for (const std::string& key : started_) files.push_back(TempFileOf(key));
  plat::DiskSync sync(std::move(files));
  do co_await plat::NextFrame{};
  while (!sync.done() && state != State::Abort);
  if (sync.done() && !sync.failed().empty())
    plat::logError("the download could not be put in place: cannot write \"" + sync.failed() +
                   "\" to the disk");
  if (state == State::Abort || !sync.failed().empty() || !CommitDownload()) {
    state = State::NetError;
    plat::removeFolder(TempPath);
    co_return;
  }
  plat::logDiagnostic("All Bundles loaded");
  if (EndAction) EndAction();
}

plat::Routine PersistAsset::LoadEachBundle(std::string bundleName) {
  DownloadingConut += 1;
  BundleInfo* e = Bundles.find(bundleName);
  e->ReleaseBundle();
  e->dlSize = 0;
  const std::string path = TempFileOf(bundleName);
  plat::removeFile(path);
  plat::logDiagnostic("LoadEachBundle : " + e->WebName + " > " + path);
  // The server name is one path segment of the address, whatever it holds.
  const std::string url = WebPath + "/" + plat::percentEncodeSegment(e->WebName) + ".lumoxweb";
  e->handler = std::make_shared<FileDownloadHandler>(
      path, std::vector<char>(FileDownloadHandler::BufferSize), e->FileSize);
  std::shared_ptr<plat::HttpRequest> request;
  if (plat::HttpClient* http = world().http()) request = http->get(url, e->handler);

  for (;;) {
    // Failed: a file that cannot be written, an error of the request, a body that is not
    // exactly the listed bytes.
    std::string error;
    if (!request) error = "no HTTP client";
    else if (!e->handler->failure.empty()) error = e->handler->failure;
    else if (request->isHttpError() || request->isNetworkError()) error = request->error();
    else if (request->isDone() && request->status() != 200)
      error = "HTTP " + std::to_string(request->status());
    else if (request->isDone()) error = e->handler->Verify();
    // A file that would not mount is caught here, while the files in place are untouched.
    if (error.empty() && request->isDone() && !world().resources().openArchive(path))
      error = "the file is no bundle archive";
    if (!error.empty()) {
      plat::logWarning("Request err : " + error + " (" + url + ")");
      if (request) request->abort();
      e->Close();
      plat::removeFile(path);
      state = State::Abort;
      DownloadingConut -= 1;
      AfterRoutineEnd();
      co_return;
    }
    if (request->isDone()) {
      plat::logDiagnostic("load " + bundleName + " success");
      e->dlSize = request->downloadedBytes();
      DownloadingConut -= 1;
      DownloadedCount += 1;
      if (DownloadedCount == static_cast<int>(started_.size())) {
        world().routines().start(owner(), Complete());
        co_return;
      }
      AfterRoutineEnd();
      co_return;
    }
    if (state != State::Abort) {
      e->dlSize = request->downloadedBytes();
      co_await plat::NextFrame{};
      // The catalogue may not change while a download runs, but the entry is looked up again
      // so that a cleared catalogue never leaves a dangling entry behind.
      e = Bundles.find(bundleName);
      if (!e) {
        request->abort();
        DownloadingConut -= 1;
        AfterRoutineEnd();
        co_return;
      }
      continue;
    }
    e->Close();
    request->abort();
    plat::removeFile(path);
    DownloadingConut -= 1;
    plat::logDiagnostic("Abort 残り = " + std::to_string(DownloadingConut));
    AfterRoutineEnd();
    co_return;
  }
}

void PersistAsset::AfterRoutineEnd() {
  if (DownloadingConut != 0 || state != State::Abort) return;
  state = State::NetError;
  plat::removeFolder(TempPath);
}

bool PersistAsset::CommitDownload() {
  plat::Resources& resources = world().resources();
  const std::string oldFolder = plat::joinPath(TempPath, kOldFolder);
  std::string error;
  bool ok = plat::makeFolder(SavePath, &error) && plat::makeFolder(oldFolder, &error);
  // A mounted bundle is read by path, so it is unmounted before its file is replaced. Each step
  // is undone in reverse when a later one fails: either every new file is in place or none is,
  // and the mounts come back in their order.
  std::vector<std::string> unmounted, setAside, placed;
  const auto mounts = resources.mounts();
  for (const std::string& key : started_) {
    const std::string dest = plat::joinPath(SavePath, key);
    if (!ok || std::find(mounts.begin(), mounts.end(), dest) == mounts.end()) continue;
    if (!resources.unmount(dest)) {
      error = "\"" + dest + "\" is in use";
      ok = false;
    } else {
      unmounted.push_back(dest);
    }
  }
  for (std::size_t i = 0; ok && i < started_.size(); ++i) {
    const std::string& key = started_[i];
    const std::string dest = plat::joinPath(SavePath, key);
    if (plat::isRegularFile(dest)) {
      if (!(ok = plat::moveFile(dest, plat::joinPath(oldFolder, key), &error))) break;
      setAside.push_back(key);
    }
    if (!(ok = plat::moveFile(TempFileOf(key), dest, &error))) break;
    placed.push_back(dest);
  }
  if (!ok) {
    plat::logError("the download could not be put in place: " + error);
    for (const std::string& dest : placed) plat::removeFile(dest);
    for (const std::string& key : setAside)
      plat::moveFile(plat::joinPath(oldFolder, key), plat::joinPath(SavePath, key), nullptr);
    for (const std::string& dest : unmounted) resources.mount(dest, true);
    plat::removeFolder(TempPath);
    return false;
  }
  plat::syncToDisk(SavePath);  // the renames too
  for (const std::string& dest : placed) resources.mount(dest, true);
  plat::removeFolder(TempPath);
  for (const std::string& key : started_) Bundles.find(key)->NeedLoad = false;
  SetString(PrefName, BundleInfoToString());
  PrefsSave();
  state = State::Success;
  return true;
}

float PersistAsset::DownloadProgress() const {
  std::uint64_t received = 0, listed = 0;
  for (const std::string& key : started_) {
    if (const BundleInfo* e = Bundles.find(key)) {
      received += e->dlSize;
      listed += e->FileSize;
    }
  }
  if (listed == 0) return 0;
  const float p = static_cast<float>(received) / static_cast<float>(listed);
  return p < 0 ? 0 : (p > 1 ? 1 : p);
}

std::optional<std::string> PersistAsset::LoadAsset(std::string_view bundleName,
                                                   std::string_view assetName,
                                                   plat::ResourceKind kind) {
  BundleInfo* e = Bundles.find(bundleName);
  if (!e) {
    plat::logDiagnostic(std::string(bundleName) + " is not found");
    return std::nullopt;
  }
  if (!e->bundle) {
    auto archive =
        world().resources().openArchive(plat::joinPath(SavePath, std::string(bundleName)));
    if (!archive) {
      state = State::Error;
      if (auto* store = world().store()) store->remove(PrefName);
      return std::nullopt;
    }
    e->bundle = std::make_unique<ContentBundle>(std::move(archive));
  }
  auto asset = e->bundle->Load(assetName, kind);
  if (!asset) plat::logDiagnostic("Asset not found : " + std::string(assetName));
  return asset;
}
