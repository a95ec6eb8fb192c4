#pragma once
// Floating-point text conversions with std::from_chars / std::to_chars semantics ("C" locale,
// no leading space or '+', shortest round-trip output), also where the standard library lacks
// the floating-point overloads (libc++ before 14, which the web build uses).

#include <charconv>

namespace plat {

std::from_chars_result floatFromChars(const char* first, const char* last, float& value);
std::to_chars_result floatToChars(char* first, char* last, float value);

/// The conversions from the C library that stand in where the standard library has none; on
/// every build, so that the tests hold them to the standard library's results.
std::from_chars_result floatFromCharsPortable(const char* first, const char* last, float& value);
std::to_chars_result floatToCharsPortable(char* first, char* last, float value);

/// std::from_chars for any arithmetic type: integers as the standard library has them.
template <class T>
std::from_chars_result fromChars(const char* first, const char* last, T& value) {
  if constexpr (std::is_same_v<T, float>) return floatFromChars(first, last, value);
  else return std::from_chars(first, last, value);
}

}  // namespace plat
