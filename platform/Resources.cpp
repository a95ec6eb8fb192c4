#include "platform/Resources.h"

#include <fcntl.h>
#include <physfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Log.h"

namespace plat {
namespace {

#ifdef __EMSCRIPTEN__
// A page has no program file: the page's loader puts the built-in resources here.
constexpr const char* kPageResourcesDir = "/res";
constexpr const char* kProgramPath = "/res/kamishibai";
#else
constexpr const char* kProgramPath = nullptr;  // PhysicsFS finds the program itself.
#endif

int g_users =
    0;  // PhysicsFS is process-wide: initialised by the first Resources, ended by the last.

// Fetching the code also clears it in PhysicsFS, so call this once, straight after the call that
// failed.
std::string lastPhysfsError() { return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()); }

std::vector<std::string_view> extensionsOf(ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Text: return {".txt", ""};
    case ResourceKind::Picture: return {".png", ".svg", ".jpg"};
    case ResourceKind::Sound: return {".ogg", ".opus", ".wav"};
    case ResourceKind::Json: return {".json"};
  }
  return {};
}

bool isRegularResource(const std::string& file) {
  PHYSFS_Stat st;
  return PHYSFS_stat(file.c_str(), &st) != 0 && st.filetype == PHYSFS_FILETYPE_REGULAR;
}

std::optional<std::string> readWhole(const std::string& file) {
  // PhysicsFS passes over a file of a folder that it cannot open to the next mount's file of the
  // same name, so a folder's file is read here: the file that was found, or a line saying why not.
  if (const char* dir = PHYSFS_getRealDir(file.c_str())) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) {
      const std::string path = std::string(dir) + "/" + file;
      std::string bytes, why;
      if (readWholeFile(path, bytes, &why)) return bytes;
      logError("resources: cannot read \"" + path + "\": " + why);
      return std::nullopt;
    }
  }
  PHYSFS_File* handle = PHYSFS_openRead(file.c_str());
  if (!handle) return std::nullopt;
  std::string bytes;
  std::array<char, 16384> chunk;
  for (;;) {
    const PHYSFS_sint64 got = PHYSFS_readBytes(handle, chunk.data(), chunk.size());
    if (got <= 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
  const bool failed = !PHYSFS_eof(handle);
  PHYSFS_close(handle);
  if (failed) {
    logError("resources: reading \"" + file + "\" failed: " + lastPhysfsError());
    return std::nullopt;
  }
  return bytes;
}

// An archive read through one open descriptor, shared by the duplicates PhysicsFS makes for each
// file it opens inside; every copy keeps its own position and reads with pread.
struct FdIo {
  // Owns the descriptor and closes it when the last `FdIo` sharing it goes. Copying is deleted
  // because two owners would close it twice.
  struct Shared {
    explicit Shared(int fd) : fd(fd) {}
    Shared(const Shared&) = delete;
    ~Shared() { ::close(fd); }
    int fd;
  };
  std::shared_ptr<Shared> shared;
  PHYSFS_uint64 position = 0;
  PHYSFS_sint64 size = 0;

  static FdIo& of(PHYSFS_Io* io) { return *static_cast<FdIo*>(io->opaque); }

  static PHYSFS_Io* make(FdIo state) {
    auto* io = new PHYSFS_Io{};
    io->version = 0;
    io->opaque = new FdIo(std::move(state));
    io->read = [](PHYSFS_Io* io, void* buf, PHYSFS_uint64 len) -> PHYSFS_sint64 {
      FdIo& s = of(io);
      PHYSFS_uint64 done = 0;
      while (done < len) {
        // `pread` takes its offset as an argument and leaves the descriptor's own position alone,
        // so the duplicates cannot disturb each other. The loop makes up for short reads; an error
        // returns before `position` moves.
        const ssize_t got = ::pread(s.shared->fd, static_cast<char*>(buf) + done, len - done,
                                    static_cast<off_t>(s.position + done));
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<PHYSFS_uint64>(got);
      }
      s.position += done;
      return static_cast<PHYSFS_sint64>(done);
    };
    io->write = [](PHYSFS_Io*, const void*, PHYSFS_uint64) -> PHYSFS_sint64 { return -1; };
    io->seek = [](PHYSFS_Io* io, PHYSFS_uint64 offset) -> int {
      // An offset equal to the size is allowed: it is the end of the file, where reads give 0
      // bytes.
      if (offset > static_cast<PHYSFS_uint64>(of(io).size)) return 0;
      of(io).position = offset;
      return 1;
    };
    io->tell = [](PHYSFS_Io* io) -> PHYSFS_sint64 {
      return static_cast<PHYSFS_sint64>(of(io).position);
    };
    io->length = [](PHYSFS_Io* io) -> PHYSFS_sint64 { return of(io).size; };
    io->duplicate = [](PHYSFS_Io* io) -> PHYSFS_Io* {
      FdIo copy = of(io);
      copy.position = 0;
      return make(std::move(copy));
    };
    io->flush = [](PHYSFS_Io*) -> int { return 1; };
    io->destroy = [](PHYSFS_Io* io) {
      // The state goes first, since it is reached through `io`. Destroying the last duplicate
      // closes the descriptor.
      delete &of(io);
      delete io;
    };
    return io;
  }
};

}  // namespace

Resources::Resources() {
  if (g_users++ == 0 && !PHYSFS_isInit() && !PHYSFS_init(kProgramPath))
    logError("resources: PhysicsFS failed to start: " + lastPhysfsError());
}

Resources::~Resources() {
  // Only this object's mounts are removed, as other instances may still use the search path.
  for (const auto& path : mounts_) PHYSFS_unmount(path.c_str());
  if (--g_users == 0) PHYSFS_deinit();
}

bool Resources::mount(const std::string& path, bool front) {
  // PhysicsFS accepts a path that is already mounted but leaves it in its old place, so it has to
  // come off first to move. That also takes it out of `pinned_`.
  if (std::find(mounts_.begin(), mounts_.end(), path) != mounts_.end()) unmount(path);
  ++generation_;
  if (!PHYSFS_mount(path.c_str(), nullptr, front ? 0 : 1)) {
    logError("resources: cannot mount \"" + path + "\": " + lastPhysfsError());
    return false;
  }
  mounts_.push_back(path);
  // PhysicsFS only adds at either end, so pinned folders go to the front again, the first
  // pinned last, which keeps their order among themselves.
  if (front)
    for (auto it = pinned_.rbegin(); it != pinned_.rend(); ++it)
      if (PHYSFS_unmount(it->c_str())) PHYSFS_mount(it->c_str(), nullptr, 0);
  return true;
}

std::string Resources::builtInDir() {
#ifdef __EMSCRIPTEN__
  return kPageResourcesDir;
#endif
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    logError("resources: cannot tell where the program lies: " + ec.message());
    return KS_DATA_FROM_BIN;
  }
  return (program.parent_path() / KS_DATA_FROM_BIN).lexically_normal().string();
}

std::optional<std::string> Resources::builtInStorySources() {
  std::string text;
  if (!readWholeFile(builtInDir() + "/story-source.txt", text)) return std::nullopt;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::error_code ec;
  if (text.empty() || !std::filesystem::is_directory(text, ec)) return std::nullopt;
  return text;
}

bool Resources::mountBuiltIn() {
  const std::string dir = builtInDir();
  // While the tool builds the built-in story (and lints it over the rest), its folder is not
  // there yet: the assets still serve, and the result still says the story is missing. (In a
  // page the story is an archive, not a folder.)
  const std::string story = dir + "/story";
  std::error_code ec;
  const bool haveStory = std::filesystem::exists(story, ec) && mount(story);
#ifdef __EMSCRIPTEN__
  // A page's sounds are served beside it: its loader names each with an empty file here, and
  // the sound device fetches the file when it first plays.
  const std::string sounds = dir + "/sounds";
  if (std::filesystem::exists(sounds, ec)) mount(sounds);
#endif
  return mount(dir + "/assets") && haveStory;
}

bool Resources::pinInFront(const std::string& path) {
  // Behind the folders pinned before it, in front of everything else.
  if (!mount(path, true)) return false;
  // Added only now, after `mount` has moved the earlier pins ahead of it: with A pinned, mounting
  // B gives B, A and then A, B.
  pinned_.push_back(path);
  return true;
}

bool Resources::unmount(const std::string& path) {
  auto it = std::find(mounts_.begin(), mounts_.end(), path);
  if (it == mounts_.end()) return false;
  // On refusal, for instance while a file inside is still open, both lists stay as they are and go
  // on matching the search path.
  if (!PHYSFS_unmount(path.c_str())) {
    logError("resources: cannot unmount \"" + path + "\": " + lastPhysfsError());
    return false;
  }
  mounts_.erase(it);
  pinned_.erase(std::remove(pinned_.begin(), pinned_.end(), path), pinned_.end());
  ++generation_;
  return true;
}
std::unique_ptr<Archive> Resources::openArchive(const std::string& path) {
  static std::uint64_t opened = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // From here the state owns the descriptor, so the early returns close it. The check below is
  // needed because a folder can be opened read-only as well.
  FdIo state{std::make_shared<FdIo::Shared>(fd)};
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  state.size = st.st_size;
  // A name and a mount point of its own, so that the archive never shadows a resource and a
  // second opening of the same file is a second archive.
  const std::string id = std::to_string(++opened);
  std::string ioName = "archive#" + id + ":" + path;
  std::string mountPoint = "/.archive/" + id;
  PHYSFS_Io* io = FdIo::make(std::move(state));
  // On success PhysicsFS owns `io` and destroys it at unmounting; on failure it is still ours to
  // destroy.
  if (!PHYSFS_mountIo(io, ioName.c_str(), mountPoint.c_str(), 1)) {
    logWarning("resources: \"" + path + "\" is no archive: " + lastPhysfsError());
    io->destroy(io);
    return nullptr;
  }
  return std::unique_ptr<Archive>(new Archive(std::move(ioName), std::move(mountPoint)));
}

// Unmounts by the unique name given in `openArchive`. Archives have to go before the last
// `Resources`, which shuts PhysicsFS down.
Archive::~Archive() {
  if (!PHYSFS_unmount(ioName_.c_str()))
    logError("resources: cannot close the archive \"" + ioName_ + "\": " + lastPhysfsError());
}

std::optional<std::string> Archive::load(std::string_view name, ResourceKind kind) const {
  for (std::string_view ext : extensionsOf(kind)) {
    std::string file = mountPoint_ + "/";
    file += name;
    file += ext;
    if (isRegularResource(file)) return readWhole(file);
  }
  return std::nullopt;
}

void Resources::putFile(const std::string& fileName, std::string bytes, std::string source) {
  // The key is the full file name with its extension; a second file of that name replaces the
  // first.
  files_[fileName] = {std::move(bytes), std::move(source)};
  ++generation_;
}

std::string Resources::displayName(std::string_view fileName) const {
  if (auto it = files_.find(fileName); it != files_.end() && !it->second.source.empty())
    return it->second.source;
  return std::string(fileName);
}

void Resources::removeFile(const std::string& fileName) {
  if (files_.erase(fileName) > 0) ++generation_;
}

// Asks PhysicsFS for the order, first searched first, because pinning makes it differ from
// `mounts_`. The filter leaves out archives and the mounts of other instances.
std::vector<std::string> Resources::mounts() const {
  std::vector<std::string> order;
  char** list = PHYSFS_getSearchPath();
  if (!list) return order;
  for (char** p = list; *p; ++p)
    if (std::find(mounts_.begin(), mounts_.end(), *p) != mounts_.end()) order.emplace_back(*p);
  PHYSFS_freeList(list);
  return order;
}

std::optional<std::string> Resources::resolve(std::string_view name, ResourceKind kind) const {
  // The first mount that has the name under any of the kind's extensions wins; within one
  // mount the extensions are tried in their order.
  for (std::string_view ext : extensionsOf(kind)) {
    std::string file(name);
    file += ext;
    if (files_.contains(file)) return file;
  }
  std::optional<std::string> best;
  std::size_t bestRank = 0;
  const auto order = mounts();
  for (std::string_view ext : extensionsOf(kind)) {
    std::string file(name);
    file += ext;
    if (!isRegularResource(file)) continue;
    const char* dir = PHYSFS_getRealDir(file.c_str());
    if (!dir) continue;
    const auto rank =
        static_cast<std::size_t>(std::find(order.begin(), order.end(), dir) - order.begin());
    if (!best || rank < bestRank) {
      best = std::move(file);
      bestRank = rank;
    }
  }
  return best;
}

std::optional<std::string> Resources::mountOf(std::string_view fileName) const {
  // Nullopt stands for two cases: the file is held in memory, or no mount has it.
  if (files_.contains(fileName)) return std::nullopt;
  const char* dir = PHYSFS_getRealDir(std::string(fileName).c_str());
  if (!dir) return std::nullopt;
  return std::string(dir);
}

bool Resources::exists(std::string_view name, ResourceKind kind) const {
  return resolve(name, kind).has_value();
}

std::optional<std::string> Resources::load(std::string_view name, ResourceKind kind) const {
  auto file = resolve(name, kind);
  if (!file) return std::nullopt;
  return loadFile(*file);
}

std::optional<std::string> Resources::loadFile(std::string_view fileName) const {
  // Memory comes first here as in `resolve`, so both mean the same file.
  if (auto it = files_.find(fileName); it != files_.end()) return it->second.bytes;
  return readWhole(std::string(fileName));
}

}  // namespace plat
