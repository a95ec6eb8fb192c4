#include "content/PersistAsset.h"

#include <utility>

#include "content/BundleList.h"
#include "persist/Records.h"
#include "platform/Files.h"
#include "platform/HttpClient.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/World.h"

PersistAsset* PersistAsset::m_Instance = nullptr;
std::string PersistAsset::WebAssetPath = plat::kDefaultServerUrl;
std::string PersistAsset::PersistentDataPath;

BundleInfo* PersistAsset::BundleMap::find(std::string_view key) {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

const BundleInfo* PersistAsset::BundleMap::find(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

BundleInfo& PersistAsset::BundleMap::add(std::string key, BundleInfo info) {
  auto& entry = entries_.emplace_back(std::move(key), std::move(info));
  index_.emplace(entry.first, entries_.size() - 1);
  return entry.second;
}

void PersistAsset::BundleMap::clear() {
  entries_.clear();
  index_.clear();
}

PersistAsset& PersistAsset::instance(plat::World& world) {
  if (!m_Instance) {
    plat::SceneObject& object = world.createObject("PersistAsset");
    world.dontDestroyOnLoad(object);
    auto& added = static_cast<PersistAsset&>(object.addBehaviour(std::make_unique<PersistAsset>()));
    // `m_Instance` is set by `Awake`, so it must run before the return below dereferences it. The
    // later `start` then finds `awake_` set and does nothing.
    added.Awake();
  }
  return *m_Instance;
}

void PersistAsset::start() { Awake(); }

void PersistAsset::Awake() {
  if (awake_) return;
  awake_ = true;
  if (m_Instance && m_Instance != this) {
    world().destroy(owner());
    plat::logWarning("Already exist PersistAsset");
    return;
  }
  m_Instance = this;
  if (!owner().parent()) world().dontDestroyOnLoad(owner());
  switch (world().input().platform) {
    case plat::PlatformKind::Android: Platform = "and"; break;
    case plat::PlatformKind::Ios: Platform = "ios"; break;
    case plat::PlatformKind::Desktop: Platform = "mac"; break;
  }
  Lang = "jp";
  WebPath = WebAssetPath + Platform;
  SavePath = plat::joinPath(PersistentDataPath, BundleFolder);
  TempPath = plat::joinPath(PersistentDataPath, DownloadFolder);
  Bundles.clear();
  state = State::NotDownload;
  std::string stored = GetString(PrefName);
  ReadVariants();
  if (AddBundleInfo(records::SplitLines(stored), false)) state = State::Possible;
  // The failure is the start-up's: the manager that starts after it reports it, once.
  if (std::exchange(storedBundleFailed_, false)) state = State::Error;
}

void PersistAsset::ResetToStoredList() {
  Bundles.clear();
  ReadVariants();
  AddBundleInfo(records::SplitLines(GetString(PrefName)), false);
  // A stored entry whose file has gone (deleted by hand, a data folder restored in part) is not
  // in place: left out, the server's entry for it is new and is fetched again.
  BundleMap inPlace;
  for (auto& [key, e] : Bundles)
    if (plat::isRegularFile(plat::joinPath(SavePath, key))) inPlace.add(key, std::move(e));
  Bundles = std::move(inPlace);
}

void PersistAsset::onDestroy() {
  // The check keeps a destroyed duplicate from unregistering the manager in use.
  if (m_Instance == this) m_Instance = nullptr;
}

bool PersistAsset::AddBundleInfo(const std::vector<std::string_view>& lines, bool need,
                                 std::string_view source) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    BundleLine line = ParseBundleLine(lines[i], Lang);
    const auto where = [&] { return std::string(source) + ":" + std::to_string(i + 1) + ": "; };
    switch (line.kind) {
      case BundleLine::Skip: continue;
      case BundleLine::UnsafeKey:
        plat::logWarning(where() + line.problem + "; line skipped");
        continue;
      case BundleLine::BadNumber:
        plat::logError(where() + line.problem + "; the rest of the list is not read");
        return false;
      case BundleLine::Entry: break;
    }
    BundleInfo* e = Bundles.find(line.key);
    if (!e) {
      Bundles.add(line.key, BundleInfo(line.name, line.timeStamp, line.size, need));
      continue;
    }
    if (e->TimeStamp < line.timeStamp) {
      e->NeedLoad = true;
    } else if (task == Task::FirstDl) {
      // A first download fetches everything again, so the opened copy must go.
      e->ReleaseBundle();
      e->NeedLoad = true;
    } else {
      e->NeedLoad = false;
    }
    e->TimeStamp = line.timeStamp;
    e->FileSize = line.size;
    e->WebName = line.name;
  }
  return true;
}

std::string PersistAsset::BundleInfoToString() const {
  std::string out;
  for (const auto& [key, e] : Bundles) {
    if (!out.empty()) out += '\n';
    // The bare key is written instead of `WebName`, so the line parses back under any language,
    // but the language code is lost.
    out += key + "\t" + std::to_string(e.TimeStamp) + "\t" + std::to_string(e.FileSize);
  }
  return out;
}

namespace {

/// Clears a flag when the routine that set it ends, however it ends.
struct FlagWhileRunning {
  explicit FlagWhileRunning(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagWhileRunning() { flag_ = false; }
  bool& flag_;
};

}  // namespace

plat::Routine PersistAsset::ReadBundleInfo(EndDelegate endNext) {
  FlagWhileRunning running(readingList_);
  listedEntries_ = 0;
  state = State::LoadInfo;
  const std::string url = WebPath + "/" + Platform + ".txt";
  plat::logDiagnostic("ReadBundleInfo : " + url);
  plat::HttpClient* http = world().http();
  if (!http) {
    plat::logError("ReadBundleInfo : no HTTP client");
    state = State::NetError;
    co_return;
  }
  // A merge is not idempotent (a second one finds nothing newer): start from what is in place.
  ResetToStoredList();
  plat::HttpOptions options;
  options.stallSeconds = ListStallSeconds;
  options.deadlineSeconds = ListDeadlineSeconds;
  options.maxBodyBytes = ListMaxBytes;
  auto request = http->get(url, options);
  while (!request->isDone()) co_await plat::NextFrame{};
  if (request->isHttpError() || request->isNetworkError()) {
    plat::logError("ReadBundleInfo : " + request->error() + " (" + url + ")");
    state = State::NetError;
    co_return;
  }
  if (plat::diagnosticLogEnabled()) plat::logDiagnostic("Bundles = " + request->text());
  const auto lines = records::SplitLines(request->text());
  if (!AddBundleInfo(lines, true, url)) co_return;
  for (std::string_view line : lines)
    listedEntries_ += ParseBundleLine(line, Lang).kind == BundleLine::Entry;
  // The size prompt and the progress add the sizes up: a sum beyond 64 bits is no real list.
  std::uint64_t total = 0;
  for (const auto& [key, e] : Bundles) {
    if (__builtin_add_overflow(total, e.FileSize, &total)) {
      plat::logError(url + ": the sizes add up to more than 2^64 bytes; the list is not used");
      ResetToStoredList();
      state = State::NetError;
      co_return;
    }
  }
  // The stamps of a bundle's variants may be equal: a variant other than the one in place is
  // fetched whatever its stamp.
  for (auto& [key, e] : Bundles) {
    const auto lang = SplitBundleName(e.WebName).language;
    if (lang && *lang != VariantInPlace(key)) e.NeedLoad = true;
  }
  if (endNext) endNext();
}

std::uint64_t PersistAsset::GetToalSize() const {
  std::uint64_t total = 0;
  // Entries count whatever their `NeedLoad`, so this is the size of the whole catalogue.
  for (const auto& entry : Bundles) total += entry.second.FileSize;
  return total;
}

void PersistAsset::ReadVariants() { variants_ = ParseVariantRecord(GetString(VariantPrefName)); }

std::string PersistAsset::VariantInPlace(std::string_view key) const {
  auto it = variants_.find(key);
  return it == variants_.end() ? std::string() : it->second;
}

bool PersistAsset::LeavesContentInLang(std::string* missing) const {
  if (missing) missing->clear();
  // An empty list, a page that is no list, or one of other languages only brings nothing.
  if (listedEntries_ == 0) return false;
  for (const auto& [key, e] : Bundles) {
    // The variant a key holds afterwards: the listed one when fetched, else the one in place.
    std::string after = VariantInPlace(key);
    if (e.NeedLoad) after = std::string(SplitBundleName(e.WebName).language.value_or(""));
    if (!after.empty() && after != Lang) {
      if (missing) *missing = key;
      return false;
    }
  }
  return true;
}

void PersistAsset::ClearBundles() {
  Bundles.clear();
  // Nothing is committed here; that is left to `PrefsSave`.
  if (auto* store = world().store()) store->remove(PrefName);
}

void PersistAsset::SetString(const std::string& name, const std::string& value) {
  if (auto* store = world().store()) store->set(name, value);
}

std::string PersistAsset::GetString(const std::string& name) const {
  auto* store = world().store();
  // Without a store a read gives an empty string, just as writes are dropped, so callers need no
  // check of their own.
  return store ? store->get(name) : std::string();
}

bool PersistAsset::PrefsSave() {
  auto* store = world().store();
  return !store || store->commit();
}
