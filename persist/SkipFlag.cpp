/*
 * Builds a searchable set from the text of a line-number file and converts its read flags to and
 * from hexadecimal digits. Flag and Lnum share their positions, and Ldic leads from a block of a
 * hundred lines to such a position. FromText returns either a complete set or one without entries,
 * never a partly filled one. The digits carry positions only, so stored flags keep their meaning
 * only while the file lists the same lines in the same places.
 */
#include "persist/SkipFlag.h"

#include <algorithm>

#include "persist/Records.h"
#include "platform/Log.h"

namespace {

constexpr int kEndMarker = 9000;  // Every scenario line index is below it.
constexpr int kLastIndexedLine = 8999;
constexpr std::string_view kConsequence =
    "; its lines count as unread and their stored flags are kept";

SkipFlag Malformed(std::string_view fileName, std::size_t line, std::string_view why) {
  plat::logError(std::string(fileName) + ":" + std::to_string(line) + ": " + std::string(why) +
                 std::string(kConsequence));
  return SkipFlag();
}

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string SkipFlag::LnumName(int num) {
  return "lumoxImg/scn_jp/scn" + std::to_string(num + 1) + "_lnum";
}

SkipFlag::SkipFlag(int num, const TextLoader& load) {
  std::string name = LnumName(num);
  auto text = load(name);
  if (!text) {
    plat::logError(name + ": missing line-number file" + std::string(kConsequence));
    return;
  }
  *this = FromText(*text, name);
}

SkipFlag SkipFlag::FromText(std::string_view text, std::string_view fileName) {
  if (text.empty()) return Malformed(fileName, 1, "the file is empty");
  auto entries = records::Split(text, '\n');
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A CR right before the LF is part of the line break (files saved on Windows).
    if (entries[i].ends_with('\r')) entries[i].remove_suffix(1);
    if (entries[i].find('\r') != std::string_view::npos)
      return Malformed(fileName, i + 1,
                       "a carriage return without a line feed (lines end in LF or CR LF)");
  }
  std::size_t n = entries.size();
  // The file is "0\n" … "<end marker>\n", so splitting it leaves an empty entry at the end.
  if (!entries.back().empty()) return Malformed(fileName, n, "no line break after the last number");
  SkipFlag set;
  // One flag per split entry, including the empty one at the end, so a file of five numbers has
  // six flags and a two-digit string.
  set.Flag.assign(n, false);
  set.Lnum.assign(n, 0);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // A blank line keeps its position with the number 0, so the flags after it do not shift.
    if (entries[i].empty()) continue;
    // The digit test comes first to refuse signs and spaces; ParseInt may still fail on a run of
    // digits.
    auto v = AllDigits(entries[i]) ? records::ParseInt(entries[i]) : std::nullopt;
    if (!v)
      return Malformed(fileName, i + 1,
                       "\"" + std::string(entries[i].substr(0, 20)) + "\" is not a line number");
    set.Lnum[i] = *v;
  }
  if (entries.front().empty() || set.Lnum[0] != 0)
    return Malformed(fileName, 1, "the first number is not 0");
  int last = n >= 3 ? set.Lnum[n - 2] : 0;
  if (last < kEndMarker || entries[n - 2].empty())
    return Malformed(fileName, n - 1, "the last number is not an end marker of at least 9000");
  set.Ldic.assign(last / 100, 0);
  int previousBlock = 0;
  for (std::size_t i = 0; i < n; ++i) {
    int v = set.Lnum[i];
    if (entries[i].empty() || v > kLastIndexedLine) continue;
    int b = v / 100;  // Below 90, and the index has at least 90 blocks.
    // Only the entry that opens a block is noted. For 0, 5, 130, 150, 310 this sets Ldic[1] = 2
    // and Ldic[3] = 4, and Ldic[2] stays 0.
    if (b != previousBlock) {
      set.Ldic[b] = static_cast<int>(i);
      previousBlock = b;
    }
  }
  // The entry after the end marker is the empty one that the last line break leaves.
  set.sorted_ = std::is_sorted(set.Lnum.begin(), set.Lnum.end() - 1);
  return set;
}

std::string SkipFlag::ToString() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  int bits = 0, count = 0;
  for (bool f : Flag) {
    bits = (bits << 1) | (f ? 1 : 0);
    if (++count == 4) {
      out += kHex[bits];
      bits = count = 0;
    }
  }
  // The last digit is filled up with zero bits on the right: flags 1 0 1 1 0 1 become "B4", and
  // StringTo reads them back from the same bit places.
  if (count) out += kHex[bits << (4 - count)];
  return out;
}

void SkipFlag::StringTo(std::string_view prm) {
  std::size_t n = Flag.size();
  if (n == 0) kept_ = prm;
  // Six flags need two digits, so a single digit is too short; surplus digits are ignored.
  if (n == 0 || 4 * prm.size() < n) return;
  std::size_t digits = (n + 3) / 4;
  // All needed digits are checked before a flag is set, which also lets the loop below dereference
  // HexDigit without a test.
  for (std::size_t k = 0; k < digits; ++k) {
    if (!records::HexDigit(prm[k])) {
      plat::logWarning("read-line record: \"" + std::string(1, prm[k]) +
                       "\" is not a hexadecimal digit; the file's lines count as unread");
      Flag.assign(n, false);
      return;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    int d = *records::HexDigit(prm[i / 4]);
    Flag[i] = (d & (8 >> (i % 4))) != 0;
  }
}

std::string SkipFlag::StoredForm() const { return Flag.empty() ? kept_ : ToString(); }

void SkipFlag::Clear() {
  Flag.assign(Flag.size(), false);
  kept_.clear();
}
