#pragma once
// The read-line flags of one scenario file: the listed line indices of its line-number file
// "lumoxImg/scn_jp/scn<N>_lnum", a block index per hundred lines for fast look-up, and one read
// flag per entry, stored as hexadecimal digits (four flags per digit, first flag highest bit).
//
// A line-number file that is missing or malformed gives a set without entries: every query on it
// answers false, and the field it was loaded from is kept and stored back unchanged, so a broken
// file never wipes the flags read in an earlier run. Lines may end in LF or CR LF. Main thread
// only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SkipFlag {
 public:
  /// Reads a text resource by name; nothing when it is missing (the application passes the
  /// resource loader, tests a table).
  using TextLoader = std::function<std::optional<std::string>(const std::string& name)>;

  /// A set without entries.
  SkipFlag() = default;
  /// The set of scenario file num + 1 (num 0, 1, 2), from its line-number file.
  SkipFlag(int num, const TextLoader& load);
  /// The set built from a line-number file's text; `fileName` names it in error messages.
  static SkipFlag FromText(std::string_view text, std::string_view fileName);
  /// The resource name of the line-number file of scenario file num + 1.
  static std::string LnumName(int num);

  std::vector<bool> Flag;
  std::vector<int> Lnum;
  std::vector<int> Ldic;

  std::string ToString() const;
  /// Sets the flags from a string form. Too short a string changes nothing; a character that is
  /// not a hexadecimal digit clears every flag and logs a warning. A set without entries keeps
  /// `prm` as it is for `StoredForm`.
  void StringTo(std::string_view prm);
  /// What the read-line record stores for this set: its string form, or for a set without
  /// entries (its line-number file could not be read) the field last loaded into it.
  std::string StoredForm() const;
  /// Every flag becomes false, and a kept field is dropped.
  void Clear();
  /// Whether the line-number file listed its numbers in ascending order (checked once when it
  /// was read), so that a look-up may search the list instead of scanning it.
  bool Sorted() const { return sorted_; }

 private:
  std::string kept_;
  bool sorted_ = false;
};
