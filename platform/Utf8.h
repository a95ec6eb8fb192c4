#pragma once
// The one UTF-8 reader of the program: scenario text, dialogue chunks, label keys and the text
// layout all walk text with it.
//
// Reading never fails: each maximal ill-formed subpart of a sequence (a stray continuation byte,
// a lead byte without its continuation bytes, an overlong form, a surrogate, a value above
// U+10FFFF) reads as one U+FFFD, so text is never split inside a character.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plat {

/// One character of UTF-8 text: its code point and its length in bytes (at least 1).
struct CodePoint {
  char32_t value;
  std::size_t size;
};

/// The character that starts at byte `at` of s (`at` below s.size()).
CodePoint utf8At(std::string_view s, std::size_t at);
/// The number of characters of s.
std::size_t utf8Count(std::string_view s);
/// The length in bytes of the first character of s, 0 for an empty s.
std::size_t utf8FirstSize(std::string_view s);
/// Appends the UTF-8 form of cp.
void appendUtf8(std::string& out, char32_t cp);
/// Well-formed UTF-8: the bytes with every ill-formed subpart replaced by U+FFFD.
std::string wellFormedUtf8(std::span<const std::uint8_t> bytes);
/// Text fit for one line of a terminal: well-formed UTF-8 with every control character (C0, DEL,
/// C1) written as an escape ("\t", "\r", "\n", "\x00", "\u0085"), so that a message quoting a
/// file's bytes can neither break the line nor reach the terminal as a command.
std::string printable(std::string_view text);

}  // namespace plat
