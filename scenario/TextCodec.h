#pragma once
// Base64 for text resources (UTF-8 is read by platform/Utf8.h).
//
// The Base64 reader takes the standard alphabet with "=" padding and skips white space and line
// breaks, as a reader of wrapped text does; anything else is invalid.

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
