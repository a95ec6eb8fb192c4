/*
 * Finds changes by comparing two snapshots of the folder, each mapping a relative path to time and
 * size. The constructor takes the first, so files already present aren't reported. Each due Poll()
 * takes another, lists the differences and remounts the story only if there are some.
 */
#include "tools/StoryWatch.h"

#include <algorithm>
#include <system_error>

namespace {

namespace fs = std::filesystem;
constexpr std::chrono::milliseconds kInterval{500};

}  // namespace

// Look() reads dir_, so dir_ must stay declared before stamps_.
StoryWatch::StoryWatch(plat::Resources& resources, fs::path dir)
    : resources_(resources),
      dir_(std::move(dir)),
      stamps_(Look()),
      next_(std::chrono::steady_clock::now() + kInterval) {}

// Findings without the error flag, or for other files, don't count against the source.
bool StoryWatch::Change::Packed(const std::string& source) const {
  return std::find(files.begin(), files.end(), source) != files.end() &&
         std::none_of(findings.begin(), findings.end(),
                      [&](const LintFinding& f) { return f.error && f.file == source; });
}

std::map<std::string, StoryWatch::Stamp> StoryWatch::Look() const {
  std::map<std::string, Stamp> stamps;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::error_code statError;
    if (!it->is_regular_file(statError)) continue;
    Stamp stamp{it->last_write_time(statError), it->file_size(statError)};
    if (!statError) stamps[it->path().lexically_relative(dir_).generic_string()] = stamp;
  }
  return stamps;
}

std::optional<StoryWatch::Change> StoryWatch::Poll() {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) return std::nullopt;
  // Counted from now, not from the old deadline, so a long stall leads to one look, not a burst.
  next_ = now + kInterval;
  std::map<std::string, Stamp> stamps = Look();
  Change change;
  for (const auto& [file, stamp] : stamps)
    if (auto it = stamps_.find(file); it == stamps_.end() || !(it->second == stamp))
      change.files.push_back(file);
  // Removed files remain only in the old snapshot, so no name is listed twice.
  for (const auto& [file, stamp] : stamps_)
    if (!stamps.contains(file)) change.files.push_back(file);
  stamps_ = std::move(stamps);
  if (change.files.empty()) return std::nullopt;
  change.findings = MountStory(resources_, dir_).findings;
  resources_.touch();  // Pictures and other files of the folder are read anew.
  return change;
}
