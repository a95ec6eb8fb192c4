/*
 * Converts floats to and from text, either through the standard library or through strtof and
 * snprintf. The portable pair is built everywhere; the preprocessor branch at the end decides
 * which of the two the public functions forward to.
 */
#include "platform/FloatChars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace plat {

// strtof on a copy, refusing what from_chars refuses (leading space, '+') and reading no
// hexadecimal: "0x10" is the number 0 followed by other text.
std::from_chars_result floatFromCharsPortable(const char* first, const char* last, float& value) {
  // strtof needs a terminating null, which the range up to `last` need not have.
  std::string text(first, last);
  text = text.substr(0, text.find_first_of("xX"));
  if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])))
    return {first, std::errc::invalid_argument};
  // strtof leaves errno alone on success, so a stale ERANGE would look like this call's.
  errno = 0;
  char* end = nullptr;
  const float parsed = std::strtof(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  // `value` keeps its old content here, as on invalid input.
  if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
  value = parsed;
  return {stop, std::errc()};
}

// The fewest significant digits that read back as the same float.
std::to_chars_result floatToCharsPortable(char* first, char* last, float value) {
  char buffer[32];
  int length = 0;
  // Nine digits are enough for any finite float; 0.1f already stops at one, as "0.1". NaN never
  // equals itself and needs its own way out.
  for (int digits = 1; digits <= 9; ++digits) {
    length = std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value || std::isnan(value)) break;
  }
  if (length > last - first) return {last, std::errc::value_too_large};
  for (int i = 0; i < length; ++i) first[i] = buffer[i];
  return {first + length, std::errc()};
}

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
  return floatFromCharsPortable(first, last, value);
}

std::to_chars_result floatToChars(char* first, char* last, float value) {
  return floatToCharsPortable(first, last, value);
}

#else

std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}

std::to_chars_result floatToChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}

#endif

}  // namespace plat
