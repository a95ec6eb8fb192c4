#pragma once
// The content bundle manager: one per process, on the scene object "PersistAsset" that survives
// scene changes. It holds the catalogue of content bundles (read from the stored list at
// creation, merged with the server list by `ReadBundleInfo`), the language and task the loading
// scene works on, and thin pass-throughs to the key-value store.
//
// `instance(world)` creates the manager on first use; a second PersistAsset component (one placed
// in a layout) destroys its own object when it starts. A list line whose bundle key could name a
// path outside the data folder is skipped and logged; a line whose numbers do not parse stops the
// merge there.
//
// Downloads: the bundles of the catalogue that need loading stream side by side into temporary
// files of their own folder; only when every one of them has arrived whole (status 200, exactly
// the listed size) are the bundles they replace unmounted, the files moved into `SavePath`
// (the "bundles" folder of the data folder), mounted in front of every other resource, and the
// stored list written. Any failure deletes the temporaries and leaves the files in place, the
// mounts and the stored list as they were. Main thread only.

#include <cstdint>
#include <functional>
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

  /// The catalogue: bundle key → entry, walked in the order of first insertion.
  class BundleMap {
   public:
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
    std::vector<std::pair<std::string, BundleInfo>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
  };

  static constexpr const char* PrefName = "KPW_BUNDLES";
  /// Folders of the data folder: the bundles in place, and the downloads on their way.
  static constexpr const char* BundleFolder = "bundles";
  static constexpr const char* DownloadFolder = "bundles.download";
  /// Seconds the server list request may go without a byte before it fails.
  static inline long ListStallSeconds = 15;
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
  std::uint64_t GetToalSize() const;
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

  void SetString(const std::string& name, const std::string& value);
  std::string GetString(const std::string& name) const;
  void PrefsSave();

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
  /// Moves the arrived bundles into place, mounts them, writes the stored list.
  /// False (nothing in place changed) when a bundle could not be unmounted or moved.
  bool CommitDownload();
  std::string TempFileOf(const std::string& key) const;

  static PersistAsset* m_Instance;
  static inline bool storedBundleFailed_ = false;  ///< Set by `MountStoredBundles`.
  bool awake_ = false;
  std::vector<std::string> started_;  ///< Keys of the running download's bundles.
};
