#pragma once
// Gettext PO files: the catalogue a translator edits, read and written.
//
// Only what a story's catalogue needs: single strings with a context, translator comments ("#."),
// references ("#:") and the fuzzy flag. Obsolete entries ("#~") and previous strings ("#|") are
// passed over; plural forms are an error, since no story text has them. Reading never fails as a
// whole: every fault is a finding naming the PO file and its line, and the entry it spoils is
// dropped. Any thread; nothing is shared.

#include <string>
#include <string_view>
#include <vector>

#include "tools/Lint.h"

struct PoEntry {
  std::vector<std::string> notes;  ///< "#." comments, one a line.
  std::string reference;           ///< "#:".
  bool fuzzy = false;
  std::string context, id, str;
  int line = 0;  ///< 1-based line of the entry's first keyword in its file.
};

struct PoFile {
  /// The entries after the header (the entry whose msgid is empty).
  std::vector<PoEntry> entries;
  std::vector<LintFinding> findings;
};

/// Reads a PO text; `name` is what findings call the file.
PoFile ReadPo(std::string_view text, const std::string& name);

/// A PO text: the header for `project`, then the entries in order.
std::string WritePo(const std::vector<PoEntry>& entries, std::string_view project);

/// A string as a PO string literal, quotes included.
std::string PoQuote(std::string_view s);
