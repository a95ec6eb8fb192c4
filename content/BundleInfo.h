#pragma once
// One entry of the bundle catalogue: a content bundle's server name, version stamp and size,
// whether the next download fetches it, and the bundle once it has been opened.

#include <cstdint>
#include <memory>
#include <string>

/// A downloaded content bundle opened for reading. Unloading releases it together with every
/// asset that was loaded from it.
class ContentBundle {
 public:
  virtual ~ContentBundle() = default;
  virtual void Unload() = 0;
};

class BundleInfo {
 public:
  BundleInfo(std::string name, int ts, std::uint64_t size, bool need)
      : WebName(std::move(name)), TimeStamp(ts), NeedLoad(need), FileSize(size) {}

  std::string WebName;  ///< The name on the server, language suffix included.
  int TimeStamp;        ///< Larger is newer.
  std::unique_ptr<ContentBundle> bundle;
  bool NeedLoad;
  std::uint64_t FileSize;
  std::uint64_t dlSize = 0;  ///< Bytes received by the running download of this bundle.

  /// Releases the opened bundle, if any, with everything loaded from it.
  void ReleaseBundle() {
    if (!bundle) return;
    bundle->Unload();
    bundle.reset();
  }
  /// Ends the entry's download and releases its bundle.
  void Close() {
    dlSize = 0;
    ReleaseBundle();
  }
};
