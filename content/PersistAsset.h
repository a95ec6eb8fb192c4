#pragma once
// The content bundle manager: one per process, on the scene object "PersistAsset" that survives
// scene changes. It holds the catalogue of content bundles (read from the stored list at
// creation, merged with the server list by `ReadBundleInfo`), the language and task the loading
// scene works on, and thin pass-throughs to the key-value store.
//
// `instance(world)` creates the manager on first use; a second PersistAsset component (one placed
// in a layout) destroys its own object when it starts. A list line whose bundle key could name a
// path outside the data folder is skipped and logged; a line whose numbers do not parse stops the
// merge there. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "content/BundleInfo.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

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
  /// The content server's base URL, ending with "/"; the application sets it from its settings
  /// before the manager is created.
  static std::string WebAssetPath;
  /// The application's persistent data folder; set by the application like `WebAssetPath`.
  static std::string PersistentDataPath;

  /// The registered manager, created on a new surviving object of `world` if there is none.
  static PersistAsset& instance(plat::World& world);
  /// The registered manager, or nullptr.
  static PersistAsset* registered() { return m_Instance; }

  const std::string& PlatformName() const { return Platform; }

  std::string Platform;
  std::string WebPath;
  std::string SavePath;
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

  void SetString(const std::string& name, const std::string& value);
  std::string GetString(const std::string& name) const;
  void PrefsSave();

  void start() override;
  void onDestroy() override;

 private:
  /// The creation steps; they run once, when `instance` adds the component or when a component
  /// from a layout starts.
  void Awake();

  static PersistAsset* m_Instance;
  bool awake_ = false;
};
