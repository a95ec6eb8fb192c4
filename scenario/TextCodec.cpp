/*
 * Converts between bytes and Base64 text. The decoder looks each character up in a table built at
 * compile time, takes clean groups of four in a fast loop, and falls back to a bit accumulator
 * around white space, padding and the end of the text. Whether the digit and padding counts fit
 * together is checked only after the last character, so the bytes written so far count for nothing
 * if that check fails.
 */
#include "scenario/TextCodec.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet map to -1, so the sign alone tells whether a character is a
// digit.
constexpr std::array<int, 256> MakeDecodeTable() {
  std::array<int, 256> table{};
  for (int& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<int, 256> kDecode = MakeDecodeTable();

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
  // Room for the largest possible result, since the writes through `o` are unchecked: 7 characters
  // give 6 bytes of room and can fill at most 5. The surplus is cut off at the end.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::uint8_t* o = out.data();
  const std::size_t n = text.size();
  const auto at = [&text](std::size_t i) { return kDecode[static_cast<unsigned char>(text[i])]; };
  unsigned acc = 0;
  int bits = 0;
  int digits = 0;   // Alphabet characters seen.
  int padding = 0;  // "=" seen; only white space may follow the padding.
  std::size_t i = 0;
  while (i < n) {
    // Whole groups of four alphabet characters while the groups line up with the text.
    if (bits == 0 && padding == 0) {
      for (; i + 4 <= n; i += 4) {
        const int a = at(i), b = at(i + 1), c = at(i + 2), d = at(i + 3);
        // The OR is negative as soon as one of the four is -1. `i` then still points at the start
        // of the group, which is read again character by character.
        if ((a | b | c | d) < 0) break;
        const unsigned v = static_cast<unsigned>(a << 18 | b << 12 | c << 6 | d);
        *o++ = static_cast<std::uint8_t>(v >> 16);
        *o++ = static_cast<std::uint8_t>(v >> 8);
        *o++ = static_cast<std::uint8_t>(v);
        digits += 4;
      }
      if (i == n) break;
    }
    // One character at a time around white space, padding and the last group.
    const char ch = text[i++];
    if (IsSpace(ch)) continue;
    if (ch == '=') {
      ++padding;
      continue;
    }
    const int v = kDecode[static_cast<unsigned char>(ch)];
    if (v < 0 || padding > 0) return std::nullopt;
    ++digits;
    // For "TWE=", T and W (19 and 22) make 1238 in 12 bits: 1238 >> 4 is 77, and the 4 bits left
    // hold 6. E (4) makes that 388, and 388 >> 2 is 97.
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      *o++ = static_cast<std::uint8_t>(acc >> bits);
      acc &= (1u << bits) - 1;
    }
  }
  // Whole groups of four, the padding exactly filling the last one, and no lone last digit.
  if ((digits + padding) % 4 != 0 || padding > 2 || (padding > 0 && digits % 4 + padding != 4))
    return std::nullopt;
  if (digits % 4 == 1) return std::nullopt;
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(v >> shift) & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Missing bytes count as zero bits. The single byte 77 gives the digits 19 and 16, so the text
    // is "TQ==".
    const unsigned v = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}
