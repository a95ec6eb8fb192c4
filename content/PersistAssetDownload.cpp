// The downloader half of the content bundle manager: bundle downloads, progress, the move of a
// completed download into place, and access to downloaded bundles.
#include <filesystem>
#include <unordered_set>

#include "content/BundleList.h"
#include "content/PersistAsset.h"
#include "persist/Records.h"
#include "platform/Files.h"
#include "platform/HttpClient.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace {

// Inside the download folder: the new files, the files they replace while the commit is open,
// and the note of that commit.
constexpr const char* kNewFolder = "new";
constexpr const char* kOldFolder = "old";
constexpr const char* kCommitNote = "commit";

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

/// What the store holds once a download's commit went through: FNV-1a of the stored list and
/// the variant record, in hexadecimal.
std::string CommitDigest(const std::string& list, const std::string& variants) {
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  for (unsigned char c : list) mix(c);
  mix(0);
  for (unsigned char c : variants) mix(c);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

/// The commit note: the digest the store will hold, then each key placed, a line each, with
/// whether it replaces a file in place ("key\treplaces") or not ("key\tnew").
struct CommitNote {
  std::string digest;
  std::vector<std::pair<std::string, bool>> keys;
};

std::string NoteText(const CommitNote& note) {
  std::string text = note.digest + "\n";
  for (const auto& [key, replaces] : note.keys)
    text += key + (replaces ? "\treplaces\n" : "\tnew\n");
  return text;
}

std::optional<CommitNote> ReadNote(const std::string& path) {
  auto text = plat::readFile(path);
  if (!text) return std::nullopt;
  auto lines = records::SplitLines(*text);
  if (lines.empty() || lines[0].size() != 16) return std::nullopt;
  CommitNote note{std::string(lines[0]), {}};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto fields = records::Split(lines[i], '\t');
    if (fields.size() == 2 && IsSafeBundleKey(fields[0]))
      note.keys.emplace_back(std::string(fields[0]), fields[1] == "replaces");
  }
  return note;
}

/// Puts the files of `savePath` back as they were before the noted placing began: a replaced
/// file set aside returns, a file that replaced nothing goes. Without a note every file set
/// aside returns.
void RollBackFiles(const std::string& savePath, const std::string& tempPath,
                   const std::optional<CommitNote>& note) {
  const std::string old = plat::joinPath(tempPath, kOldFolder);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(old, ec)) {
    const std::string name = entry.path().filename().string();
    plat::moveFile(entry.path().string(), plat::joinPath(savePath, name), nullptr);
  }
  if (note)
    for (const auto& [key, replaces] : note->keys)
      if (!replaces) plat::removeFile(plat::joinPath(savePath, key));
  plat::syncToDisk(savePath);
}

/// Removes the download folder once its commit has gone through or been undone. The files set
/// aside go first: while they are there, so is the note that tells whether they are to return.
void ClearDownloadFolder(const std::string& tempPath) {
  plat::removeFolder(plat::joinPath(tempPath, kOldFolder));
  plat::removeFolder(tempPath);
}

/// Ends what a killed run left in the download folder, in step with the store: a commit that
/// went through keeps the new files, any other is rolled back to the files the stored list
/// names.
void RecoverDownloadFolder(plat::KeyValueStore& store, const std::string& savePath,
                           const std::string& tempPath) {
  const auto note = ReadNote(plat::joinPath(tempPath, kCommitNote));
  const bool committed =
      note && note->digest == CommitDigest(store.get(PersistAsset::PrefName),
                                           store.get(PersistAsset::VariantPrefName));
  if (!committed) RollBackFiles(savePath, tempPath, note);
  ClearDownloadFolder(tempPath);
}

}  // namespace

void PersistAsset::MountStoredBundles(plat::KeyValueStore& store, plat::Resources& resources) {
  const std::string savePath = plat::joinPath(PersistentDataPath, BundleFolder);
  RecoverDownloadFolder(store, savePath, plat::joinPath(PersistentDataPath, DownloadFolder));
  storedBundleFailed_ = false;
  for (const std::string& key : StoredKeys(store.get(PrefName))) {
    const std::string path = plat::joinPath(savePath, key);
    if (!plat::isRegularFile(path)) continue;
    if (!resources.mount(path, true)) {
      // As for a bundle that does not open: the next download fetches everything again.
      plat::logError(path + ": the downloaded bundle does not open; the stored list " + PrefName +
                     " is deleted");
      store.remove(PrefName);
      store.remove(VariantPrefName);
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
  startedCount_ = 0;
  // Leftovers of an earlier attempt go; a folder that cannot be made fails each bundle below.
  plat::removeFolder(TempPath);
  std::string error;
  if (!plat::makeFolder(plat::joinPath(TempPath, kNewFolder), &error)) plat::logError(error);
  for (auto& [key, e] : Bundles) {
    plat::logDiagnostic("AB " + key + " : " + (e.NeedLoad ? "True" : "False"));
    startedCount_ += e.NeedLoad;
  }
  nextToStart_ = 0;
  if (startedCount_ == 0) {
    world().routines().start(owner(), Complete());
    return;
  }
  // Only a few run at once, so that buffers, files and requests stay few however long the list;
  // each one that ends starts the next.
  for (std::size_t i = 0; i < std::min(startedCount_, DownloadWindow); ++i) StartNextBundle();
}

void PersistAsset::StartNextBundle() {
  if (state == State::Abort) return;
  for (; nextToStart_ < Bundles.size(); ++nextToStart_) {
    auto& [key, e] = *(Bundles.begin() + static_cast<std::ptrdiff_t>(nextToStart_));
    if (!e.NeedLoad) continue;
    ++nextToStart_;
    world().routines().start(owner(), LoadEachBundle(key));
    return;
  }
}

plat::Routine PersistAsset::Complete() {
  // The new files reach the disk on a thread of their own, so that no frame waits for it.
  plat::DiskSync sync(plat::joinPath(TempPath, kNewFolder));
  do co_await plat::NextFrame{};
  while (!sync.done() && state != State::Abort);
  if (sync.done() && !sync.failed().empty())
    plat::logError("the download could not be put in place: cannot write \"" + sync.failed() +
                   "\" to the disk");
  if (state == State::Abort || !sync.failed().empty() || !PlaceDownload()) {
    state = State::NetError;
    plat::removeFolder(TempPath);
    co_return;
  }
  plat::logDiagnostic("All Bundles loaded");
  state = State::Success;
  // The callback stages what goes with the files (the language, the slots) and may commit.
  if (EndAction) EndAction();
  if (placed_) SettleDownload(PrefsSave());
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
      plat::logError("Request err : " + error + " (" + url + ")");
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
      // Its file is closed: the sink is done with, and a long list keeps none of them.
      e->handler.reset();
      DownloadingConut -= 1;
      DownloadedCount += 1;
      if (static_cast<std::size_t>(DownloadedCount) == startedCount_) {
        world().routines().start(owner(), Complete());
        co_return;
      }
      AfterRoutineEnd();
      StartNextBundle();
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

bool PersistAsset::PlaceDownload() {
  plat::Resources& resources = world().resources();
  const std::string oldFolder = plat::joinPath(TempPath, kOldFolder);
  // What the store holds once the commit has gone through.
  VariantMap variants = variants_;
  CommitNote note;
  for (auto& [key, e] : Bundles) {
    if (!e.NeedLoad) continue;
    if (const auto lang = SplitBundleName(e.WebName).language)
      variants.insert_or_assign(key, std::string(*lang));
    else variants.erase(key);
    note.keys.emplace_back(key, plat::isRegularFile(plat::joinPath(SavePath, key)));
  }
  const std::string list = BundleInfoToString(), variantText = VariantRecordText(variants);
  note.digest = CommitDigest(list, variantText);
  std::string error;
  // The note reaches the disk before any file moves: a start after a kill reads it to tell a
  // commit that went through from one that did not, and to undo the one that did not.
  bool ok = plat::makeFolder(SavePath, &error) &&
            plat::writeFileDurably(plat::joinPath(TempPath, kCommitNote), NoteText(note), &error) &&
            plat::makeFolder(oldFolder, &error);
  // A mounted bundle is read by path, so it is unmounted before its file is replaced.
  unmounted_.clear();
  const auto mountList = resources.mounts();
  const std::unordered_set<std::string> mounts(mountList.begin(), mountList.end());
  for (const auto& [key, replaces] : note.keys) {
    const std::string dest = plat::joinPath(SavePath, key);
    if (!ok || !mounts.contains(dest)) continue;
    if (!resources.unmount(dest)) {
      error = "\"" + dest + "\" is in use";
      ok = false;
    } else {
      unmounted_.push_back(dest);
    }
  }
  for (const auto& [key, replaces] : note.keys) {
    if (!ok) break;
    const std::string dest = plat::joinPath(SavePath, key);
    ok = (!replaces || plat::moveFile(dest, plat::joinPath(oldFolder, key), &error)) &&
         plat::moveFile(TempFileOf(key), dest, &error);
  }
  if (ok && !plat::syncToDisk(SavePath)) {  // the renames too, before the store names them
    error = "cannot write \"" + SavePath + "\" to the disk";
    ok = false;
  }
  placed_ = true;
  if (!ok) {
    plat::logError("the download could not be put in place: " + error);
    UnplaceDownload(false);
    return false;
  }
  for (const auto& [key, replaces] : note.keys) {
    resources.mount(plat::joinPath(SavePath, key), true);
    Bundles.find(key)->NeedLoad = false;
  }
  SetString(PrefName, list);
  SetString(VariantPrefName, variantText);
  return true;
}

void PersistAsset::UnplaceDownload(bool newFilesMounted) {
  plat::Resources& resources = world().resources();
  const auto note = ReadNote(plat::joinPath(TempPath, kCommitNote));
  if (note && newFilesMounted)
    for (const auto& [key, replaces] : note->keys) resources.unmount(plat::joinPath(SavePath, key));
  RollBackFiles(SavePath, TempPath, note);
  for (const std::string& dest : unmounted_) resources.mount(dest, true);
  ClearDownloadFolder(TempPath);
  placed_ = false;
}

void PersistAsset::SettleDownload(bool committed) {
  if (!placed_) return;
  if (committed) {
    placed_ = false;
    ClearDownloadFolder(TempPath);  // the files set aside, once the store names the new ones
    ReadVariants();
    return;
  }
  plat::logError(
      "the download could not be stored: the key-value store did not commit; the bundles in "
      "place stay as they were");
  if (auto* store = world().store()) store->discard();
  UnplaceDownload(true);
  ResetToStoredList();
  state = State::NetError;
}

float PersistAsset::DownloadProgress() const {
  std::uint64_t received = 0, listed = 0;
  for (const auto& [key, e] : Bundles) {
    if (!e.NeedLoad) continue;
    received += e.dlSize;
    listed += e.FileSize;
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
