#pragma once
// `kamishibai-tool lint`: checks a resource folder's scenario files, label table, menu
// definition and scene layouts against each other.
//
// Each finding is "file:line: error|warning: message" (lines from 1). The exit status is 1 when
// there is any error. Parts that are absent (no menu file, no layouts) are skipped.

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

/// "file:line: error|warning: message".
std::string FormatFinding(const LintFinding& finding);

/// Texts that stand in for source files of a story folder ("scn1.txt" to an editor's unsaved
/// buffer), as if they had been saved.
using UnsavedTexts = std::map<std::string, std::string>;

std::vector<LintFinding> LintResources(const std::string& dir, const UnsavedTexts& unsaved = {});
int LintCommand(const std::string& dir, std::ostream& out);
