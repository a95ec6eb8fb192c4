/*
 * Compares a folder's files with the stamps of the last look and repacks the story when some
 * differ. Poll drives it: the watch gives a cheap hint, Look gathers the stamps, and MountStory
 * runs only on a real difference. The Change it returns tells callers which resources to load
 * again.
 */
#include "tools/StoryWatch.h"

#include <algorithm>
#include <system_error>

#include "platform/Log.h"

namespace fs = std::filesystem;

StoryWatch::StoryWatch(plat::Resources& resources, fs::path dir, std::function<void()> wake)
    : resources_(resources), dir_(std::move(dir)), watch_(dir_, std::move(wake)), stamps_(Look()) {}

bool StoryWatch::Change::Packed(const std::string& source) const {
  return std::find(files.begin(), files.end(), source) != files.end() &&
         std::none_of(findings.begin(), findings.end(),
                      [&](const LintFinding& f) { return f.error && f.file == source; });
}

std::vector<std::string> StoryWatch::Change::Remade() const {
  std::vector<std::string> remade;
  for (const std::string& file : files) {
    const std::vector<std::string> made = FilesOfSource(file);
    // No made files means the file is not a source, so it stands under its own name, even when it
    // was removed.
    if (made.empty()) remade.push_back(file);
    else if (Packed(file)) remade.insert(remade.end(), made.begin(), made.end());
  }
  return remade;
}

std::map<std::string, StoryWatch::Stamp> StoryWatch::Look() const {
  std::map<std::string, Stamp> stamps;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // Kept apart from ec, so a file that vanishes during the look is left out without ending the
    // walk.
    std::error_code statError;
    if (!it->is_regular_file(statError)) continue;
    Stamp stamp{it->last_write_time(statError), it->file_size(statError)};
    if (!statError) stamps[it->path().lexically_relative(dir_).generic_string()] = stamp;
  }
  return stamps;
}

std::optional<StoryWatch::Change> StoryWatch::Poll() {
  if (!watch_.changed()) return std::nullopt;
  std::map<std::string, Stamp> stamps = Look();
  Change change;
  for (const auto& [file, stamp] : stamps)
    if (auto it = stamps_.find(file); it == stamps_.end() || !(it->second == stamp))
      change.files.push_back(file);
  for (const auto& [file, stamp] : stamps_)
    if (!stamps.contains(file)) change.files.push_back(file);
  // Stored before packing, so a failed pack is not tried again until a file changes once more.
  stamps_ = std::move(stamps);
  if (change.files.empty()) return std::nullopt;
  change.findings = MountStory(resources_, dir_).findings;
  for (const LintFinding& f : change.findings)
    plat::logAt(f.error ? plat::LogLevel::Error : plat::LogLevel::Warning, f.file, f.line,
                f.message);
  resources_.touch();  // Pictures and other files of the folder are read anew.
  return change;
}
