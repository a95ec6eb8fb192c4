#pragma once
// Base64 and UTF-8 helpers for text resources.
//
// The Base64 reader takes the standard alphabet with "=" padding and skips white space and line
// breaks, as a reader of wrapped text does; anything else is invalid. The UTF-8 reader never
// fails: every ill-formed sequence becomes U+FFFD.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The bytes of a Base64 text, or nothing when it is not valid Base64.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);
/// The Base64 text of bytes, padded, on one line.
std::string Base64Encode(std::span<const std::uint8_t> bytes);

/// Well-formed UTF-8: the input with every ill-formed sequence replaced by U+FFFD (each maximal
/// ill-formed subpart becomes one replacement character).
std::string Utf8Decode(std::span<const std::uint8_t> bytes);
