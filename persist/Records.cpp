/*
 * Cuts stored text into fields and turns them into numbers, refusing whatever does not fit
 * exactly. ParseSystemRecord joins the pieces: Split yields the three fields and parseCodes reads
 * five codes from each number field through ParseX3. The split functions return views into the
 * caller's text, which must outlive them; SystemRecord holds its own copy.
 */
#include "persist/Records.h"

#include <charconv>

namespace records {
namespace {

template <class T>
std::optional<T> parseDecimal(std::string_view s) {
  if (s.empty() || s.front() == '+') return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Both tests are needed: the first catches overflow and missing digits, the second leftovers as
  // in "12a".
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<std::array<int, 5>> parseCodes(std::string_view field) {
  // Characters after the fifteenth are ignored.
  if (field.size() < 15) return std::nullopt;
  std::array<int, 5> codes{};
  for (std::size_t i = 0; i < codes.size(); ++i) {
    auto code = ParseX3(field.substr(3 * i, 3));
    if (!code) return std::nullopt;
    codes[i] = *code;
  }
  return codes;
}

}  // namespace

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  // Runs one step past the end so that the last field is stored too: "a##b" gives "a", an empty
  // field and "b".
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      fields.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return fields;
}

std::vector<std::string_view> SplitLines(std::string_view s) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    // A "\r\n" pair therefore yields an empty line in between.
    if (i == s.size() || s[i] == '\r' || s[i] == '\n') {
      lines.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

std::optional<int> ParseInt(std::string_view s) { return parseDecimal<int>(s); }
std::optional<std::int64_t> ParseInt64(std::string_view s) { return parseDecimal<std::int64_t>(s); }

std::optional<std::uint64_t> ParseUInt64(std::string_view s) {
  if (!s.empty() && s.front() == '-') return std::nullopt;
  return parseDecimal<std::uint64_t>(s);
}

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

std::optional<int> ParseX3(std::string_view s) {
  if (s.size() != 3) return std::nullopt;
  int a = 0;
  for (char c : s) {
    auto d = HexDigit(c);
    if (!d) return std::nullopt;
    a = a * 16 + *d;
  }
  // Twelve-bit two's complement: "7FF" is 2047, "800" is 2048 - 4096 = -2048, and "FFF" is -1.
  return a >= 2048 ? a - 4096 : a;
}

std::optional<SystemRecord> ParseSystemRecord(std::string_view s) {
  auto fields = Split(s, '#');
  // A "#" inside the identifier makes a fourth field and fails the record.
  if (fields.size() != 3) return std::nullopt;
  auto vars = parseCodes(fields[1]);
  auto flags = parseCodes(fields[2]);
  if (!vars || !flags) return std::nullopt;
  return SystemRecord{std::string(fields[0]), *vars, *flags};
}

}  // namespace records
