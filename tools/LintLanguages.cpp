#include "tools/LintLanguages.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>

#include "platform/Files.h"
#include "scenario/ScnFile.h"
#include "tools/StoryFolder.h"

namespace {

namespace fs = std::filesystem;

// The line-number file of each part of a folder (none where the part is missing): packed from
// the sources of a story folder, read from a resource tree.
std::vector<std::optional<std::string>> LineNumbers(const std::string& dir,
                                                    std::vector<LintFinding>& unreadable) {
  std::vector<std::optional<std::string>> parts;
  const bool story = IsStoryFolder(dir);
  const StorySources sources = story ? PackStory(dir) : StorySources{};
  for (int n = 1; n <= 3; ++n) {
    const std::string name = ScnLnumResourceName(n);
    if (story) {
      auto it = sources.files.find(name);
      parts.push_back(it == sources.files.end() ? std::nullopt : std::optional(it->second));
      continue;
    }
    const fs::path path = fs::path(dir) / name;
    std::string text, reason;
    std::error_code ec;
    if (plat::readWholeFile(path.string(), text, &reason)) parts.push_back(std::move(text));
    else parts.emplace_back();
    // A file that is there but cannot be read is not a missing part.
    if (!parts.back() && fs::symlink_status(path, ec).type() != fs::file_type::not_found)
      unreadable.push_back({path.string(), 1, true, "cannot read the file: " + reason});
  }
  return parts;
}

// Whether the line-number file of part n of a folder is there but could not be read.
bool Unread(const std::vector<LintFinding>& findings, const std::string& dir, int n) {
  const std::string path = (fs::path(dir) / ScnLnumResourceName(n)).string();
  return std::any_of(findings.begin(), findings.end(),
                     [&](const LintFinding& f) { return f.file == path; });
}

// Reading stops at the first text that is not an integer; an empty text gives an empty list.
std::vector<int> Indices(const std::string& lnum) {
  std::vector<int> out;
  std::istringstream in(lnum);
  for (int k; in >> k;) out.push_back(k);
  return out;
}

// The file a finding about part n of a folder names: its source in a story folder.
std::string PartFile(const std::string& dir, int n) {
  return (fs::path(dir) / (IsStoryFolder(dir) ? ScnSourceName(n) : ScnLnumResourceName(n)))
      .string();
}

}  // namespace

std::vector<LintFinding> CompareLineNumbers(const std::vector<std::string>& dirs) {
  std::vector<LintFinding> findings;
  if (dirs.empty()) return findings;
  const auto base = LineNumbers(dirs[0], findings);
  for (std::size_t d = 1; d < dirs.size(); ++d) {
    const auto other = LineNumbers(dirs[d], findings);
    for (int n = 1; n <= 3; ++n) {
      const auto& a = base[n - 1];
      const auto& b = other[n - 1];
      if ((!a && !b) || Unread(findings, dirs[0], n) || Unread(findings, dirs[d], n)) continue;
      const std::string file = PartFile(dirs[d], n);
      if (!a || !b) {
        findings.push_back({file, 1, true,
                            "part " + std::to_string(n) + (b ? " is here but not in " : " is in ") +
                                dirs[0] + (b ? "" : " but not here")});
        continue;
      }
      const std::vector<int> x = Indices(*a), y = Indices(*b);
      std::size_t k = 0;
      while (k < x.size() && k < y.size() && x[k] == y[k]) ++k;
      if (k == x.size() && k == y.size()) continue;
      // The first index that only one of them lists; 9999 closes both lists.
      const int here = k < y.size() ? y[k] : 9999, there = k < x.size() ? x[k] : 9999;
      const int first = std::min(here, there);
      findings.push_back({file, first + 1, true,
                          "line index " + std::to_string(first) + " is a dialogue line " +
                              (here < there ? "here but not in " : "in ") + PartFile(dirs[0], n) +
                              (here < there ? "" : " but not here") +
                              "; read flags carry over a language change by line index"});
    }
  }
  return findings;
}

int LintLanguagesCommand(const std::vector<std::string>& dirs, std::ostream& out) {
  LintCounts counts;
  auto report = [&](const LintFinding& f) {
    out << FormatFinding(f) << "\n";
    counts.Add(f);
  };
  for (const std::string& dir : dirs)
    for (LintFinding f : LintResources(dir, &counts)) {
      f.file = (fs::path(dir) / f.file).string();
      report(f);
    }
  for (const LintFinding& f : CompareLineNumbers(dirs)) report(f);
  out << counts.Summary() << "\n";
  return counts.errors > 0 ? 1 : 0;
}
