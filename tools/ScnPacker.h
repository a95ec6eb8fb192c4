#pragma once
// The writing side of scenario files: the compressor, the packed file and the line-number file.
//
// The compressor finds the smallest token stream the format allows: every position's longest
// match over the whole 4098-byte window and its nearest two-byte match for a short token, then a
// shortest-path parse over literal runs and matches. Texts longer than the 3-byte length header
// can hold, or with 9000 lines or more, are refused with a reason.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The compressed stream: the 3-byte length header, then tokens. The text must fit the header.
std::vector<std::uint8_t> CompressScn(std::span<const std::uint8_t> text);

/// The smallest stream size reachable by trying every token at every position, every distance
/// of every match included. Quadratic in the window: for checking `CompressScn` on small inputs.
std::size_t ExhaustiveCompressedSize(std::span<const std::uint8_t> text);

struct PackedScn {
  std::string scnC;     ///< Base64 text of the scrambled stream, one line with a line feed.
  std::string scnLnum;  ///< 0, every dialogue line's index, 9999, each with a line feed.
};

/// Packs a scenario text for file number `fileNumber`, or nothing with the reason in `error`.
std::optional<PackedScn> PackScn(std::string_view text, int fileNumber, std::string& error);

/// The line (from 1) where a text that `PackScn` refuses crosses the limit it names.
std::size_t ScnPackErrorLine(std::string_view text);

/// The offset of the first byte that is not part of well-formed UTF-8; nothing when all are.
std::optional<std::size_t> FirstIllFormedUtf8(std::span<const std::uint8_t> bytes);

/// The line-number file of a scenario's lines; a dialogue line at index 0 is listed as 1.
std::string ScnLnumText(const std::vector<std::string>& lines);

/// The most lines a scenario may have (a trailing line feed's empty piece not counted).
inline constexpr std::size_t kMaxScnLines = 8999;
