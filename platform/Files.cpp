/*
 * Wraps stdio, POSIX calls and std::filesystem so that failures come back as results, often with a
 * reason in words, instead of exceptions from the filesystem calls. `OutputFile` writes a stream
 * and remembers its last error; `writeFileDurably` combines it with a sync, a rename and a sync of
 * the folder, so that `path` is replaced only by complete contents. `DiskSync` syncs the files
 * directly in a folder, on its own thread except on the web, and its destructor waits for that
 * thread.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/DataSync.h"

namespace plat {
namespace fs = std::filesystem;

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path, std::span<char> buffer,
                                               std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot create \"" + path + "\": " + std::strerror(errno);
    return nullptr;
  }
  // Has to come before any other operation on the stream. The stream uses the caller's buffer
  // until it is closed, so the buffer must live that long; an empty span leaves stdio's own
  // buffering.
  if (!buffer.empty()) std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  return std::unique_ptr<OutputFile>(new OutputFile(file, path));
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::write(const std::uint8_t* data, std::size_t length) {
  if (!file_) {
    // The error stays recorded, so a later `close` returns false as well.
    error_ = "\"" + path_ + "\" is closed";
    return false;
  }
  if (std::fwrite(data, 1, length, file_) == length) return true;
  error_ = "cannot write \"" + path_ + "\": " + std::strerror(errno);
  return false;
}

bool OutputFile::close() {
  // Closing again is harmless: it reports whether an error was recorded, so the destructor may
  // follow an explicit `close`.
  if (!file_) return error_.empty();
  bool ok = std::fflush(file_) == 0;
  if (!ok) error_ = "cannot write \"" + path_ + "\": " + std::strerror(errno);
  // The stream is closed even when the flush failed, or its descriptor would leak; the flush's
  // error is then kept, being the first cause.
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    error_ = "cannot close \"" + path_ + "\": " + std::strerror(errno);
  }
  file_ = nullptr;
  return ok;
}

namespace {

bool failed(std::string* reason, int error) {
  if (reason) *reason = std::strerror(error);
  return false;
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& bytes, std::string* reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(reason, errno);
  std::string out;
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    // A signal interrupted the read before any data came, so it is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first, because `close` may change errno.
      const int error = errno;
      ::close(fd);
      return failed(reason, error);
    }
    if (got == 0) break;
    out.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // The caller's string is replaced only after the entire file was read; on failure it keeps what
  // it held.
  bytes = std::move(out);
  return true;
}

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string* reason) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return failed(reason, errno);
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
  // Taken before `fclose`, which may overwrite errno. It is used only when the write or flush
  // failed; otherwise a failing `fclose` reports its own.
  const int error = errno;
  if (std::fclose(file) != 0 && written) return failed(reason, errno);
  return written || failed(reason, error);
}

bool canListFolder(const std::string& path, std::string* reason) {
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  if (!ec) return true;
  if (reason) *reason = ec.message();
  return false;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / name).string();
}

bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool makeFolder(const std::string& path, std::string* error) {
  std::error_code ec;
  fs::create_directories(path, ec);
  std::error_code isFolder;
  // Success is judged by what is there now, so a folder that already existed counts. When it
  // fails, the creation error is preferred over the one from this check.
  if (fs::is_directory(path, isFolder)) return true;
  if (error)
    *error = "cannot create the folder \"" + path + "\": " + (ec ? ec : isFolder).message();
  return false;
}

bool removeFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  // A file that was not there counts as removed, since `fs::remove` reports no error for it.
  return !ec;
}

void removeFolder(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

bool moveFile(const std::string& from, const std::string& to, std::string* error) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  if (error) *error = "cannot move \"" + from + "\" to \"" + to + "\": " + ec.message();
  return false;
}

bool syncToDisk(const std::string& path) {
  // Opened for reading because a folder cannot be opened for writing, and this function syncs
  // folders too.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The order matters: the contents reach the disk under the ".part" name before the rename, so a
// crash cannot leave `path` naming half-written data. The last sync makes the rename itself
// durable. A failure before the rename leaves the old file at `path` untouched.
bool writeFileDurably(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string part = path + ".part";
  auto file = OutputFile::create(part, {}, error);
  if (!file) return false;
  if (!file->write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) ||
      !file->close()) {
    if (error) *error = file->error();
    return false;
  }
  if (!syncToDisk(part)) {
    if (error) *error = "cannot write \"" + part + "\" to the disk";
    return false;
  }
  if (!moveFile(part, path, error)) return false;
  return syncToDisk(fs::path(path).parent_path().string());
}

std::optional<std::string> readFile(const std::string& path) {
  std::string bytes;
  if (!readWholeFile(path, bytes)) return std::nullopt;
  return bytes;
}

namespace {

// Syncs a folder's files and then the folder itself; the first path that did not reach the disk,
// or "".
std::string SyncFolder(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    if (!syncToDisk(entry.path().string())) return entry.path().string();
  }
  return ec || !syncToDisk(folder) ? folder : "";
}

}  // namespace

#ifdef __EMSCRIPTEN__
// A page has one thread and its files are in memory: a sync is quick, and the data folder is
// then copied into the browser's storage in the background.
DiskSync::DiskSync(std::string folder) : failed_(SyncFolder(folder)) {
  persistDataFolder();
  done_ = true;
}
#else
DiskSync::DiskSync(std::string folder)
    : thread_([this, folder = std::move(folder)] {
        // The result is stored before `done_` is set, so `done_` marks `failed_` as final. The
        // thread writes through `this`, so the object must stay in place until it ends.
        failed_ = SyncFolder(folder);
        done_ = true;
      }) {}
#endif

DiskSync::~DiskSync() {
  // Destroying a `std::thread` that is still joinable ends the program, and the thread still uses
  // this object's members; so destruction blocks until the sync is over.
  if (thread_.joinable()) thread_.join();
}

}  // namespace plat
