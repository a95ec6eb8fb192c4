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
  if (!buffer.empty()) std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  return std::unique_ptr<OutputFile>(new OutputFile(file, path));
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::write(const std::uint8_t* data, std::size_t length) {
  if (!file_) {
    error_ = "\"" + path_ + "\" is closed";
    return false;
  }
  if (std::fwrite(data, 1, length, file_) == length) return true;
  error_ = "cannot write \"" + path_ + "\": " + std::strerror(errno);
  return false;
}

bool OutputFile::close() {
  if (!file_) return error_.empty();
  bool ok = std::fflush(file_) == 0;
  if (!ok) error_ = "cannot write \"" + path_ + "\": " + std::strerror(errno);
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    error_ = "cannot close \"" + path_ + "\": " + std::strerror(errno);
  }
  file_ = nullptr;
  return ok;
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
  if (fs::is_directory(path)) return true;
  if (error) *error = "cannot create the folder \"" + path + "\": " + ec.message();
  return false;
}

bool removeFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

#ifdef __EMSCRIPTEN__
// A page has one thread and its files are in memory: a sync is quick, and the data folder is
// then copied into the browser's storage in the background.
DiskSync::DiskSync(std::vector<std::string> paths) {
  for (const std::string& path : paths)
    if (!syncToDisk(path)) {
      failed_ = path;
      break;
    }
  persistDataFolder();
  done_ = true;
}
#else
DiskSync::DiskSync(std::vector<std::string> paths)
    : thread_([this, paths = std::move(paths)] {
        for (const std::string& path : paths)
          if (!syncToDisk(path)) {
            failed_ = path;
            break;
          }
        done_ = true;
      }) {}
#endif

DiskSync::~DiskSync() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace plat
