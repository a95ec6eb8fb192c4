#include "platform/Resources.h"

#include <physfs.h>

#include <algorithm>
#include <array>

#include "platform/Log.h"

namespace plat {
namespace {

int g_users =
    0;  // PhysicsFS is process-wide: initialised by the first Resources, ended by the last.

std::string lastPhysfsError() { return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()); }

std::vector<std::string_view> extensionsOf(ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Text: return {".txt", ""};
    case ResourceKind::Picture: return {".png", ".svg", ".jpg"};
    case ResourceKind::Json: return {".json"};
  }
  return {};
}

bool isRegularFile(const std::string& file) {
  PHYSFS_Stat st;
  return PHYSFS_stat(file.c_str(), &st) != 0 && st.filetype == PHYSFS_FILETYPE_REGULAR;
}

}  // namespace

Resources::Resources() {
  if (g_users++ == 0 && !PHYSFS_isInit() && !PHYSFS_init(nullptr))
    logError("resources: PhysicsFS failed to start: " + lastPhysfsError());
}

Resources::~Resources() {
  for (const auto& path : mounts_) PHYSFS_unmount(path.c_str());
  if (--g_users == 0) PHYSFS_deinit();
}

bool Resources::mount(const std::string& path, bool front) {
  if (std::find(mounts_.begin(), mounts_.end(), path) != mounts_.end()) unmount(path);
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

bool Resources::mountBuiltIn() { return mount(KS_STORY_BUILD_DIR) && mount(KS_ASSETS_DIR); }

bool Resources::pinInFront(const std::string& path) {
  // Behind the folders pinned before it, in front of everything else.
  if (!mount(path, true)) return false;
  pinned_.push_back(path);
  return true;
}

bool Resources::unmount(const std::string& path) {
  auto it = std::find(mounts_.begin(), mounts_.end(), path);
  if (it == mounts_.end() || !PHYSFS_unmount(path.c_str())) return false;
  mounts_.erase(it);
  pinned_.erase(std::remove(pinned_.begin(), pinned_.end(), path), pinned_.end());
  return true;
}

void Resources::putFile(const std::string& fileName, std::string bytes, std::string source) {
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
    if (!isRegularFile(file)) continue;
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
  if (auto it = files_.find(fileName); it != files_.end()) return it->second.bytes;
  const std::string file(fileName);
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
    logError("resources: reading \"" + file + "\" failed");
    return std::nullopt;
  }
  return bytes;
}

}  // namespace plat
