#pragma once
// The content bundle manager: one per process, on the scene object "PersistAsset" that survives
// scene changes. It holds the catalogue of content bundles (read from the stored list at
// creation, merged with the server list by `ReadBundleInfo`), the language and task the loading
// scene works on, and thin pass-throughs to the key-value store.
//
// `instance(world)` creates the manager on first use; a second PersistAsset component (one placed
// in a layout) destroys its own object when it starts. A list line whose bundle key could name a
// path outside the data folder is skipped and logged; a line whose numbers do not parse stops the
// merge there. The list request is capped in size and time, and a list whose sizes do not add up
// in 64 bits fails like an unreachable one.
//
// Downloads: the bundles of the catalogue that need loading stream into temporary files of their
// own folder, a few at a time (only the running ones hold a buffer and a file); only when every
// one of them has arrived whole (status 200, exactly the listed size) are the bundles they
// replace set aside, the new files moved into `SavePath` (the "bundles" folder of the data
// folder) and mounted in front of every other resource. The stored list and the language variant
// of each bundle are then staged in the store, `EndAction` runs (the loading scene stages the
// language and the slots), and one commit makes all of it permanent. A failed commit, like any
// failure before it, puts the files, the mounts and the store back as they were; a process killed
// at any moment is put back in step with the store at the next start. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "content/BundleInfo.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace plat {
class KeyValueStore;
}

class PersistAsset : public plat::Behaviour {
 public:
  using EndDelegate = std::function<void()>;
  enum class Task { FirstDl = 0, Update = 1, ChangeLang = 4 };
  enum class State {
    NotDownload = 0,
    LoadInfo = 1,
    UpdateCheck = 2,
    UpdateSuccess = 3,
    DownLoading = 5,
    Success = 6,
    Possible = 10,
    Abort = 80,
    Error = 90,
    NetError = 91,
  };

  /// The catalogue: bundle key → entry, walked in the order of first insertion. Entries never
  /// move once added, so the index refers to their keys instead of holding copies (a list of
  /// 100,000 entries costs the catalogue alone, once). Movable, not copyable.
  class BundleMap {
   public:
    BundleMap() = default;
    BundleMap(BundleMap&&) = default;
    BundleMap& operator=(BundleMap&&) = default;
    BundleMap(const BundleMap&) = delete;
    BundleMap& operator=(const BundleMap&) = delete;

    BundleInfo* find(std::string_view key);
    const BundleInfo* find(std::string_view key) const;
    BundleInfo& add(std::string key, BundleInfo info);
    void clear();
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

   private:
    std::deque<std::pair<std::string, BundleInfo>> entries_;
    std::unordered_map<std::string_view, std::size_t> index_;
  };

  static constexpr const char* PrefName = "KPW_BUNDLES";
  /// The language variant in place of each bundle key that has variants: "key\tlang" lines.
  static constexpr const char* VariantPrefName = "KPW_BUNDLE_LANGS";
  /// Folders of the data folder: the bundles in place, and the downloads on their way.
  static constexpr const char* BundleFolder = "bundles";
  static constexpr const char* DownloadFolder = "bundles.download";
  /// Seconds the server list request may go without a byte before it fails.
  static inline long ListStallSeconds = 15;
  /// Seconds the whole server list request may take.
  static inline long ListDeadlineSeconds = 30;
  /// The longest server list read; a list of 100,000 entries fits with room to spare.
  static constexpr std::uint64_t ListMaxBytes = 8u << 20;
  /// Bundle downloads started at once; the next starts when one ends.
  static constexpr std::size_t DownloadWindow = 4;
  /// The content server's base URL, ending with "/"; the application sets it from its settings
  /// before the manager is created.
  static std::string WebAssetPath;
  /// The application's persistent data folder; set by the application like `WebAssetPath`.
  static std::string PersistentDataPath;

  /// At start-up, before any resource is read: removes what a killed download left behind and
  /// mounts, in front of `resources`' mounts, each bundle file of the stored list that is in
  /// place. A stored bundle that does not mount deletes the stored list, logged; the manager
  /// then starts in `Error`.
  static void MountStoredBundles(plat::KeyValueStore& store, plat::Resources& resources);

  /// The registered manager, created on a new surviving object of `world` if there is none.
  static PersistAsset& instance(plat::World& world);
  /// The registered manager, or nullptr.
  static PersistAsset* registered() { return m_Instance; }

  const std::string& PlatformName() const { return Platform; }

  std::string Platform;
  std::string WebPath;
  std::string SavePath;
  std::string TempPath;  ///< Where downloads stream to before they are moved into `SavePath`.
  std::string Lang;
  EndDelegate EndAction;
  Task task = Task::FirstDl;
  State state = State::NotDownload;
  int DownloadingConut = 0;
  int DownloadedCount = 0;
  BundleMap Bundles;

  /// Merges list lines into the catalogue; `need` is the NeedLoad value of entries it adds.
  /// False when a line's numbers did not parse (the lines before it are merged, the rest not).
  /// `source` names the list in log lines.
  bool AddBundleInfo(const std::vector<std::string_view>& lines, bool need,
                     std::string_view source = PrefName);
  std::string BundleInfoToString() const;
  /// Fetches the server bundle list and merges it; `endNext` runs when the merge succeeded.
  plat::Routine ReadBundleInfo(EndDelegate endNext);
  /// Whether a `ReadBundleInfo` routine is running (a failed or stopped one is not).
  bool ReadingList() const { return readingList_; }
  std::uint64_t GetToalSize() const;
  /// The language variant in place for a bundle key, "" when it has none or it is not known.
  std::string VariantInPlace(std::string_view key) const;
  /// Whether the download the last merge of the server list planned leaves the content in
  /// `Lang`: the list named a bundle for `Lang`, and every bundle key with language variants
  /// then holds the one of `Lang`. When not, `missing` names a key that would not (or is empty).
  bool LeavesContentInLang(std::string* missing = nullptr) const;
  void ClearBundles();
  /// Sets the catalogue back to the stored list: the bundles in place (an entry without its file
  /// is left out), none needing loading.
  void ResetToStoredList();

  /// Whether the device has a network; sets `NetError` when it has none.
  bool NetCheck();
  /// Downloads every entry that needs loading; `endNext` runs once when all of them have
  /// arrived and are in place (on a later frame, also when none needed loading).
  void AssetBundleDownload(EndDelegate endNext);
  /// Downloads one bundle into its temporary file; started by `AssetBundleDownload`.
  plat::Routine LoadEachBundle(std::string bundleName);
  /// Bytes received over bytes listed, for the bundles of the running download: 0 to 1.
  float DownloadProgress() const;
  /// One asset of a downloaded bundle, or nothing (logged).
  std::optional<std::string> LoadAsset(std::string_view bundleName, std::string_view assetName,
                                       plat::ResourceKind kind);

  /// Ends a download whose files are in place once the store has (or has not) committed what
  /// it staged: kept when `committed`, otherwise the files, the mounts and the store's pending
  /// changes go back to what the stored list names, and `state` is `NetError`. Called by
  /// `EndAction` when it commits itself, else by the download after `EndAction`.
  void SettleDownload(bool committed);

  void SetString(const std::string& name, const std::string& value);
  std::string GetString(const std::string& name) const;
  /// Commits the key-value store; false when it could not.
  bool PrefsSave();

  void start() override;
  void onDestroy() override;

 private:
  /// The creation steps; they run once, when `instance` adds the component or when a component
  /// from a layout starts.
  void Awake();

  /// Ends a download whose bundles have all arrived (or that started none): once the files are
  /// on the disk, on a later frame, puts them in place and calls `EndAction`; an abort or a
  /// failure meanwhile ends it in `NetError`.
  plat::Routine Complete();
  /// A running bundle routine has ended (`DownloadingConut` lowered): an aborted download whose
  /// last routine this was ends in `NetError`, its temporaries deleted.
  void AfterRoutineEnd();
  /// Sets the replaced bundles aside, moves the arrived ones into place and mounts them, and
  /// stages the stored list and the variants. False (nothing in place changed) when a bundle
  /// could not be unmounted or moved.
  bool PlaceDownload();
  /// Puts back what `PlaceDownload` changed, as its note on the disk says; the new files are
  /// unmounted first when they were mounted.
  void UnplaceDownload(bool newFilesMounted);
  /// Starts the next bundle of the running download, if one is left and nothing failed.
  void StartNextBundle();
  /// The recorded variants, read from the store.
  void ReadVariants();
  std::string TempFileOf(const std::string& key) const;

  static PersistAsset* m_Instance;
  static inline bool storedBundleFailed_ = false;  ///< Set by `MountStoredBundles`.
  bool awake_ = false;
  bool readingList_ = false;
  std::size_t listedEntries_ = 0;  ///< Lines of the last server list that applied to `Lang`.
  /// The running download's bundles are the entries that need loading: how many, and the
  /// catalogue index from which the next one to start is looked for.
  std::size_t startedCount_ = 0;
  std::size_t nextToStart_ = 0;
  /// The language variant in place per bundle key, as the store records it.
  std::map<std::string, std::string, std::less<>> variants_;
  /// A placed download waiting for its commit: what it set aside and unmounted.
  bool placed_ = false;
  std::vector<std::string> unmounted_;
};
