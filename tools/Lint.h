#pragma once
// `kamishibai-tool lint`: checks a resource folder's scenario files, label table, menu
// definition and scene layouts against each other.
//
// Each finding is "file:line: error|warning: message" (lines from 1); a last line sums up what was
// read and found. The exit status is 1 when there is any error. Parts that are absent (no menu
// file, no layouts) are skipped.

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

struct LintFinding {
  std::string file;
  int line = 0;
  bool error = true;
  std::string message;
};

/// "file:line: error|warning: message", one printable line whatever bytes it quotes.
std::string FormatFinding(const LintFinding& finding);

/// Texts that stand in for source files of a story folder ("scn1.txt" to an editor's unsaved
/// buffer), as if they had been saved.
using UnsavedTexts = std::map<std::string, std::string>;

/// What a lint run read and found, for the line that ends its report.
struct LintCounts {
  std::size_t files = 0;
  std::size_t lines = 0;
  std::size_t errors = 0;
  std::size_t warnings = 0;

  void Add(const LintFinding& finding);
  /// "checked 5 files, 812 lines: 0 errors, 2 warnings".
  std::string Summary() const;
};

/// The findings about a folder, with `unsaved` in place of those files; `counts` (when given)
/// adds the files and lines it read.
std::vector<LintFinding> LintResources(const std::string& dir, LintCounts* counts = nullptr,
                                       const UnsavedTexts& unsaved = {});
/// Prints the findings, then the summary line; exit status 1 when there is an error.
int LintCommand(const std::string& dir, std::ostream& out);
