#pragma once
// Live reload of a story folder: when anything in the folder may have changed (the platform's
// file watch says so at once where the kernel tells of writes, else twice a second), compares the
// folder's files (times and sizes) with the last look and, when any changed, packs the sources
// again into the resources the player reads, logging what packing found. Only a player started
// with `--watch` makes one, so a game without it costs nothing. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileWatch.h"
#include "platform/Resources.h"
#include "tools/StoryFolder.h"

class StoryWatch {
 public:
  /// `wake` is called from the watch's own thread when a change comes in (it wakes the loop).
  StoryWatch(plat::Resources& resources, std::filesystem::path dir,
             std::function<void()> wake = {});

  struct Change {
    std::vector<std::string> files;  ///< Changed, added or removed, relative ("scn1.txt").
    std::vector<LintFinding> findings;
    /// Whether this source changed and packed without an error.
    bool Packed(const std::string& source) const;
    /// The resource files made anew: those of the sources that packed, and the other files that
    /// changed under their own names ("lumoxImg/scn_jp/scn1_c", "lumoxImg/bg/room1.svg").
    std::vector<std::string> Remade() const;
  };
  /// The changes since the last look, with the findings logged; nothing when nothing changed.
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
  plat::FileWatch watch_;  ///< Before the first look: a write during it is not missed.
  std::map<std::string, Stamp> stamps_;
};
