#pragma once
// The one reader for numbers taken from content: stage commands, choice entries, scenario
// fields, menu definitions, stored records.
//
// An integer is an optional sign and decimal digits, with blanks (spaces and tabs) allowed around
// it. Anything else, and any value that does not fit in 32 bits, is no number: callers log the
// field as malformed. Nothing here logs, throws or depends on the locale.

#include <optional>
#include <string_view>

namespace ks {

/// The integer that `text` spells, or nothing when it is not one or does not fit in 32 bits.
std::optional<int> ReadInt(std::string_view text);

/// A decimal number (optional sign, digits with an optional fraction) as `float`, blanks allowed
/// around it; nothing for anything else, and for values beyond the range of `float`.
std::optional<float> ReadDecimal(std::string_view text);

/// a + b, or nothing when the sum leaves 32 bits (sums over content values use it).
std::optional<int> AddInts(int a, int b);

}  // namespace ks
