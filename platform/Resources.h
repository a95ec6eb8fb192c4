#pragma once
// Resources by name without extension, looked up over a search path of mounts.
//
// Mounts are folders or ZIP archives; the first mount that has a name wins. The kind decides
// which extensions are tried: text ".txt" then none; pictures ".png", ".svg", ".jpg"; layouts,
// templates and animator controllers ".json". A missing resource is an empty optional, never an
// exception; callers log what it meant for them. Names are case-sensitive. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class ResourceKind { Text, Picture, Json };

class Resources {
 public:
  Resources();
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  /// Adds a folder or ZIP archive. `front` puts it before every earlier mount.
  bool mount(const std::string& path, bool front = false);
  bool unmount(const std::string& path);
  std::vector<std::string> mounts() const;

  /// The bytes of a resource, or nothing when no mount has it under any of the kind's extensions.
  std::optional<std::string> load(std::string_view name, ResourceKind kind) const;
  bool exists(std::string_view name, ResourceKind kind) const;
  /// The file name found for a resource ("lumoxImg/bg/room1.svg"), or nothing.
  std::optional<std::string> resolve(std::string_view name, ResourceKind kind) const;
  /// A name passed through as it stands, for files that carry their own extension.
  std::optional<std::string> loadFile(std::string_view fileName) const;

 private:
  // The search path is process-wide (PhysicsFS): an instance unmounts what it mounted when it
  // ends, and live instances share one search path.
  std::vector<std::string> mounts_;
};

}  // namespace plat
