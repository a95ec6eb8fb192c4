#pragma once
// The decoding chain of a scenario file: Base64 text → descrambled bytes → expanded bytes, and
// the split of scenario text into lines. Shared by the player, `kamishibai-tool unpack` and lint.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// "lumoxImg/scn_jp/scn" + fileNumber + "_c".
std::string ScnResourceName(int fileNumber);
/// "lumoxImg/scn_jp/scn" + fileNumber + "_lnum".
std::string ScnLnumResourceName(int fileNumber);

/// What the player, unpack and lint say about a stream whose tokens end before its length.
inline constexpr std::string_view kZeroFilledWarning =
    "the stream ends before the length in its header; the rest reads as zeros";

struct ScnDecoded {
  std::vector<std::uint8_t> bytes;
  /// The tokens ended before the header's length; the rest of `bytes` is zeros.
  bool zeroFilled = false;
};

/// The expanded bytes of a scenario file text with its file number as seed, or nothing with the
/// reason in `error` (not Base64, or a corrupt stream).
std::optional<ScnDecoded> DecodeScnFile(std::string_view base64, int fileNumber,
                                        std::string& error);

/// Splits at every line feed; empty pieces count, so "a\n" gives "a" and "".
std::vector<std::string> SplitLines(std::string_view text);
