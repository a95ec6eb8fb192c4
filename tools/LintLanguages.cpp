#include "tools/LintLanguages.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

#include "scenario/ScnFile.h"
#include "tools/StoryFolder.h"

namespace {

namespace fs = std::filesystem;

// The line-number file of each part of a folder (none where the part is missing): packed from
// the sources of a story folder, read from a resource tree.
std::vector<std::optional<std::string>> LineNumbers(const std::string& dir) {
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
    std::ifstream in(fs::path(dir) / name, std::ios::binary);
    if (!in) {
      parts.emplace_back();
      continue;
    }
    std::ostringstream text;
    text << in.rdbuf();
    parts.push_back(text.str());
  }
  return parts;
}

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
  const auto base = LineNumbers(dirs[0]);
  for (std::size_t d = 1; d < dirs.size(); ++d) {
    const auto other = LineNumbers(dirs[d]);
    for (int n = 1; n <= 3; ++n) {
      const auto& a = base[n - 1];
      const auto& b = other[n - 1];
      if (!a && !b) continue;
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
