#pragma once
// Files in the data folder: streamed writes that reach the disk, moves, removal.
//
// Everything reports failure as a value with a one-line reason; nothing throws. Paths are native
// paths. Main thread only (an `OutputFile` belongs to the code that made it).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace plat {

/// A file written from its start through a caller's buffer. `close` flushes the buffer to the
/// system; `syncToDisk` then makes the bytes survive a power cut.
class OutputFile {
 public:
  /// Creates the file or truncates it; nullptr and a reason in `error` when it cannot.
  static std::unique_ptr<OutputFile> create(const std::string& path, std::span<char> buffer,
                                            std::string* error);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// False (and `error` set) when the bytes could not be written.
  bool write(const std::uint8_t* data, std::size_t length);
  /// Flushes and closes; false (and `error` set) when either failed. Once only.
  bool close();
  const std::string& error() const { return error_; }

 private:
  OutputFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  std::FILE* file_;
  std::string path_;
  std::string error_;
};

/// A whole file's bytes; false and the system's reason ("Permission denied") when it cannot be
/// read, a folder included ("Is a directory").
bool readWholeFile(const std::string& path, std::string& bytes, std::string* reason = nullptr);
/// Creates or truncates a file with these bytes; false and the system's reason when it cannot.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string* reason = nullptr);
/// Whether a folder's entries can be listed; false and the system's reason when not (no such
/// folder, not a folder, "Permission denied").
bool canListFolder(const std::string& path, std::string* reason = nullptr);

/// `folder` and `name` joined by the path separator.
std::string joinPath(const std::string& folder, const std::string& name);
/// Whether `path` names a regular file (not a folder, link target aside).
bool isRegularFile(const std::string& path);
/// Creates the folder and its parents; false and a reason when it does not exist afterwards.
bool makeFolder(const std::string& path, std::string* error);
/// Removes a file if it exists; false only when it exists and could not be removed.
bool removeFile(const std::string& path);
/// Removes a folder and everything in it, if it exists.
void removeFolder(const std::string& path);
/// Renames `from` to `to`, replacing `to` (one step on one file system).
bool moveFile(const std::string& from, const std::string& to, std::string* error);
/// Waits until the file's bytes (or a folder's entries) are on the disk; false when it cannot.
bool syncToDisk(const std::string& path);
/// Writes a small file whole, so that it is either absent or complete on the disk, even after a
/// power cut (a temporary beside it is renamed over it); false and a reason when it cannot.
bool writeFileDurably(const std::string& path, const std::string& bytes, std::string* error);
/// A whole file's bytes, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);

/// `syncToDisk` over every file of a folder, and the folder, on a thread of its own, so that no
/// frame waits for the disk. The main thread polls `done`; the destructor waits for the thread.
class DiskSync {
 public:
  explicit DiskSync(std::string folder);
  ~DiskSync();
  DiskSync(const DiskSync&) = delete;
  DiskSync& operator=(const DiskSync&) = delete;
  bool done() const { return done_; }
  /// Once done: the first file that did not reach the disk, or "".
  const std::string& failed() const { return failed_; }

 private:
  std::atomic<bool> done_{false};
  std::string failed_;
  std::thread thread_;
};

}  // namespace plat
