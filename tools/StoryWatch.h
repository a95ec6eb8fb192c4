#pragma once
// Live reload of a story folder: looks at the folder's files (times and sizes) every half second
// of wall time and, when any changed, packs the sources again into the resources the player
// reads. Only a player started with `--watch` makes one, so an idle game without it costs
// nothing. Main thread only.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "tools/StoryFolder.h"

class StoryWatch {
 public:
  StoryWatch(plat::Resources& resources, std::filesystem::path dir);

  struct Change {
    std::vector<std::string> files;  ///< Changed, added or removed, relative ("scn1.txt").
    std::vector<LintFinding> findings;
    /// Whether this source changed and packed without an error.
    bool Packed(const std::string& source) const;
  };
  /// The changes since the last look, once half a second has passed since it; nothing otherwise.
  std::optional<Change> Poll();

 private:
  struct Stamp {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  std::map<std::string, Stamp> Look() const;

  plat::Resources& resources_;
  std::filesystem::path dir_;
  std::map<std::string, Stamp> stamps_;
  std::chrono::steady_clock::time_point next_;
};
