/*
 * Turns text into numbers by hand-checked grammar, so that a caller gets either a value for the
 * entire text or nothing. Both readers trim blanks and allow one sign; the integer reader
 * accumulates digits itself, while the decimal one checks the shape first and leaves the
 * conversion to `floatFromChars`. No state is kept between calls.
 */
#include "platform/ContentNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/FloatChars.h"

namespace ks {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<int> ReadInt(std::string_view text) {
  // Most numbers are a few plain digits: no blanks, sign or range to check.
  if (!text.empty() && text.size() < 10 && IsDigit(text.front()) && IsDigit(text.back())) {
    int value = 0;
    for (char c : text) {
      // The first and last characters are digits, so a blank or sign found here is inside the
      // number, which the slower path would refuse too.
      if (!IsDigit(c)) return std::nullopt;
      value = value * 10 + (c - '0');
    }
    return value;
  }
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is. The
    // limit is 2147483648, one above the largest int, to let "-2147483648" through; without a
    // minus, that value is refused below.
    if (value > std::int64_t{std::numeric_limits<int>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<float> ReadDecimal(std::string_view text) {
  text = TrimBlanks(text);
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  // Only plain decimals: digits with at most one point, at least one digit, no exponent.
  int digits = 0, points = 0;
  for (char c : body) {
    if (IsDigit(c)) ++digits;
    else if (c == '.') ++points;
    else return std::nullopt;
  }
  // Refuses "", "-", "." and "1.2.3", but lets "5." and ".5" go on to the conversion.
  if (digits == 0 || points > 1) return std::nullopt;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float value = 0;
  auto [end, ec] = plat::floatFromChars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<int> AddInts(int a, int b) {
  int sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
  return sum;
}

}  // namespace ks
