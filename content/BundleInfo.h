#pragma once
// One entry of the bundle catalogue: a content bundle's server name, version stamp and size,
// whether the next download fetches it, its running download and the bundle once opened.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/FileDownloadHandler.h"
#include "platform/Resources.h"

/// A downloaded content bundle opened for reading. Unloading releases it together with every
/// asset that was loaded from it.
class ContentBundle {
 public:
  explicit ContentBundle(std::unique_ptr<plat::Archive> archive = nullptr)
      : archive_(std::move(archive)) {}
  virtual ~ContentBundle() = default;
  virtual void Unload() { archive_.reset(); }
  /// An asset of the bundle by name and kind, or nothing.
  std::optional<std::string> Load(std::string_view name, plat::ResourceKind kind) const {
    return archive_ ? archive_->load(name, kind) : std::nullopt;
  }

 private:
  std::unique_ptr<plat::Archive> archive_;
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
  /// The sink of the running download (the HTTP request holds it too).
  std::shared_ptr<FileDownloadHandler> handler;

  FileDownloadHandler* Handler() const { return handler.get(); }
  void Handler(std::shared_ptr<FileDownloadHandler> h) { handler = std::move(h); }

  /// Releases the opened bundle, if any, with everything loaded from it.
  void ReleaseBundle() {
    if (!bundle) return;
    bundle->Unload();
    bundle.reset();
  }
  /// Ends the entry's download (its file flushed and closed) and releases its bundle.
  void Close() {
    dlSize = 0;
    if (handler) {
      handler->Close();
      handler.reset();
    }
    ReleaseBundle();
  }
};
