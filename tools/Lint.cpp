#include "tools/Lint.h"

#include <ostream>

std::vector<LintFinding> LintResources(const std::string&) { return {}; }

int LintCommand(const std::string& dir, std::ostream& out) {
  int errors = 0;
  for (const LintFinding& f : LintResources(dir)) {
    out << f.file << ":" << f.line << ": " << (f.error ? "error" : "warning") << ": " << f.message << "\n";
    errors += f.error;
  }
  return errors > 0 ? 1 : 0;
}
