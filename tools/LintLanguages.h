#pragma once
// `kamishibai-tool lint DIR DIR…`: the story or resource folders of one game in several
// languages. Each folder is linted as `lint DIR` lints it (findings prefixed with the folder),
// then every folder's line-number files are compared with the first folder's: read flags carry
// over a language change by line index, so the dialogue lines of every part must stand at the
// same indices in every language. A difference is an error at the first line where they part.

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/Lint.h"

/// The line-number differences of `dirs[1…]` against `dirs[0]`, named after their folders.
std::vector<LintFinding> CompareLineNumbers(const std::vector<std::string>& dirs);

int LintLanguagesCommand(const std::vector<std::string>& dirs, std::ostream& out);
