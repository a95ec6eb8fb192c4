#pragma once
// Pure parsing helpers for the stored records: field splitting and strict number parsing.
//
// Stored records come from a file that outlives any one version of the game and may be damaged,
// so every number is parsed whole (no trailing characters, no overflow) and a failure is an
// empty optional, never an exception.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

/// Splits at every `sep`; n separators give n + 1 fields (empty fields included).
std::vector<std::string_view> Split(std::string_view s, char sep);
/// Splits at every carriage return and line feed, each one a separator of its own.
std::vector<std::string_view> SplitLines(std::string_view s);

/// A decimal number with an optional leading "-" that fits the type.
std::optional<int> ParseInt(std::string_view s);
std::optional<std::int64_t> ParseInt64(std::string_view s);
/// Decimal digits only (no sign) that fit 64 bits unsigned.
std::optional<std::uint64_t> ParseUInt64(std::string_view s);
/// The value of a hexadecimal digit of either case.
std::optional<int> HexDigit(char c);
/// Exactly three hexadecimal digits, read as −2048 … 2047.
std::optional<int> ParseX3(std::string_view s);

/// The system record "uid#vars#flags" with its two number fields read as raw 3-digit codes
/// (before the keystream is applied). Absent unless it has three fields and both number fields
/// start with fifteen hexadecimal digits.
struct SystemRecord {
  std::string Uid;
  std::array<int, 5> Vars{};
  std::array<int, 5> Flags{};
};
std::optional<SystemRecord> ParseSystemRecord(std::string_view s);

}  // namespace records
