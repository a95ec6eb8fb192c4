#pragma once
// FileWatch: tells the main thread when anything in a folder tree may have changed, so that it
// looks at the tree only then. On Linux the kernel's inotify reports every write, rename and
// removal to a thread of the watch's own, which lets a burst of them settle (an editor's save is
// often several steps) and then calls `wake`, so that a sleeping main loop looks at once. Where
// there is no inotify (the web), or the kernel refuses one (its limit of watches or instances is
// reached), the watch falls back to polling: `changed` answers yes twice a second and the caller
// compares what it finds. A folder that cannot be read is watched as far as it can be.
//
// `changed` and `polling` are for the main thread; `wake` runs on the watch's thread, or never.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace plat {

class FileWatch {
 public:
  FileWatch(const std::filesystem::path& root, std::function<void()> wake);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  /// Whether the tree may have changed since the last call: a change the kernel reported, or
  /// when polling, half a second since the last yes.
  bool changed();
  /// Whether the watch polls rather than hearing from the kernel.
  bool polling() const;

  struct Notifier;

 private:
  std::unique_ptr<Notifier> notifier_;  ///< Empty when polling.
  std::chrono::steady_clock::time_point nextPoll_;
};

}  // namespace plat
