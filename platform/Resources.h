#pragma once
// Resources by name without extension, looked up over a search path of mounts.
//
// Mounts are folders or ZIP archives; the first mount that has a name wins. The kind decides
// which extensions are tried: text ".txt" then none; pictures ".png", ".svg", ".jpg"; sounds
// ".ogg", ".opus", ".wav"; layouts, templates and animator controllers ".json". A missing resource
// is an empty optional, never an exception; callers log what it meant for them. Names are
// case-sensitive. Main thread only.
//
// In front of every mount stand in-memory files (a story folder's scenarios, packed as it is
// played) and a folder pinned in front (the story folder itself), which a later front mount,
// such as a downloaded bundle, does not pass.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class ResourceKind { Text, Picture, Sound, Json };

/// One archive opened on its own, outside the search path: its resources are read from it alone.
/// The archive file stays open until the object goes, so a file moved over it later does not
/// change what it reads.
class Archive {
 public:
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  /// A resource of the archive by name and kind, as `Resources::load` finds one.
  std::optional<std::string> load(std::string_view name, ResourceKind kind) const;

 private:
  friend class Resources;
  Archive(std::string ioName, std::string mountPoint)
      : ioName_(std::move(ioName)), mountPoint_(std::move(mountPoint)) {}
  std::string ioName_;
  std::string mountPoint_;
};

class Resources {
 public:
  Resources();
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  /// Adds a folder or ZIP archive. `front` puts it before every earlier mount.
  bool mount(const std::string& path, bool front = false);
  /// Adds the built-in resources behind every earlier mount: the built-in story's scenarios,
  /// built from its sources, then the other assets. False (logged) when one is missing.
  bool mountBuiltIn();
  /// The folder of the built-in resources, "share/kamishibai" beside the folder of the running
  /// program's binary ("bin"), where the build lays them out and an installation puts them.
  static std::string builtInDir();
  /// The folder of the sources the built-in story was built from, which a build tree names in
  /// "story-source.txt" beside the built-in story; nothing for an installed copy (which has none)
  /// or when that folder is gone.
  static std::optional<std::string> builtInStorySources();
  /// Mounts a folder in front of every mount, now and later (behind folders pinned before).
  bool pinInFront(const std::string& path);
  /// False when the path is not mounted or is still in use (a file of it is open).
  bool unmount(const std::string& path);
  std::vector<std::string> mounts() const;

  /// Puts a file in front of every mount, under its file name ("lumoxImg/scn_jp/scn1_c");
  /// `source` names what it was made from ("scn1.txt"), for messages.
  void putFile(const std::string& fileName, std::string bytes, std::string source = "");
  /// What messages call a file: the source of an in-memory file, otherwise the file name.
  std::string displayName(std::string_view fileName) const;
  void removeFile(const std::string& fileName);
  /// Counts every change of the mounts and the in-memory files and every `touch`, so that
  /// caches of loaded or decoded resources know when to read again.
  std::uint64_t generation() const { return generation_; }
  /// Says that files of a mounted folder changed on disk.
  void touch() { ++generation_; }
  /// Opens a ZIP archive file on its own (a downloaded bundle); nullptr when it is no archive.
  std::unique_ptr<Archive> openArchive(const std::string& path);

  /// The bytes of a resource, or nothing when no mount has it under any of the kind's extensions.
  std::optional<std::string> load(std::string_view name, ResourceKind kind) const;
  bool exists(std::string_view name, ResourceKind kind) const;
  /// The file name found for a resource ("lumoxImg/bg/room1.svg"), or nothing.
  std::optional<std::string> resolve(std::string_view name, ResourceKind kind) const;
  /// The mount that holds a file, as it was mounted; nothing for an in-memory or missing file.
  std::optional<std::string> mountOf(std::string_view fileName) const;
  /// A name passed through as it stands, for files that carry their own extension.
  std::optional<std::string> loadFile(std::string_view fileName) const;

 private:
  // The search path is process-wide (PhysicsFS): an instance unmounts what it mounted when it
  // ends, and live instances share one search path.
  std::vector<std::string> mounts_;
  std::vector<std::string> pinned_;
  struct MemoryFile {
    std::string bytes;
    std::string source;
  };
  std::map<std::string, MemoryFile, std::less<>> files_;
  std::uint64_t generation_ = 0;
};

}  // namespace plat
