#include "scenario/TextCodec.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> MakeDecodeTable() {
  std::array<int, 256> table{};
  for (int& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<int, 256> kDecode = MakeDecodeTable();

// Per first byte of a UTF-8 sequence: how many bytes follow it and the allowed range of the
// second byte, which rules out overlong forms, surrogates and code points above U+10FFFF. A byte
// that starts no sequence has an empty range.
struct Utf8Lead {
  std::uint8_t need = 0, lo = 0x80, span = 0xFF;
};

constexpr std::uint32_t InWord(int position, std::uint32_t byte) {
  return byte << 8 * (std::endian::native == std::endian::little ? position : 3 - position);
}

constexpr std::array<Utf8Lead, 256> MakeUtf8LeadTable() {
  std::array<Utf8Lead, 256> table{};
  for (int b = 0; b < 256; ++b) {
    Utf8Lead& lead = table[b];
    lead.need = b >= 0xC2 && b <= 0xDF   ? 1
                : b >= 0xE0 && b <= 0xEF ? 2
                : b >= 0xF0 && b <= 0xF4 ? 3
                                         : 0;
    if (lead.need == 0) continue;
    lead.lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
    const int hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    lead.span = static_cast<std::uint8_t>(hi - lead.lo);
  }
  return table;
}
constexpr std::array<Utf8Lead, 256> kUtf8Lead = MakeUtf8LeadTable();

// A three-byte sequence's pattern of top bits in a 4-byte word: 1110xxxx 10xxxxxx 10xxxxxx.
constexpr std::uint32_t kThreeMask = InWord(0, 0xF0) | InWord(1, 0xC0) | InWord(2, 0xC0);
constexpr std::uint32_t kThreeBits = InWord(0, 0xE0) | InWord(1, 0x80) | InWord(2, 0x80);

// Whether `byte` may follow `lead` as the second byte of its sequence.
bool SecondByteFits(const Utf8Lead& lead, std::uint8_t byte) {
  return lead.need > 0 && static_cast<std::uint8_t>(byte - lead.lo) <= lead.span;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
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
    const unsigned v = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string Utf8Decode(std::span<const std::uint8_t> bytes) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  const std::size_t n = bytes.size();
  const char* text = reinterpret_cast<const char*>(bytes.data());
  std::size_t i = 0;
  std::size_t kept = 0;  // Well-formed bytes from here to i are copied in one go.
  while (i < n) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) {
      // Eight ASCII bytes at a time where they run on.
      std::uint64_t word;
      while (i + 8 <= n && (std::memcpy(&word, text + i, 8), (word & 0x8080808080808080u) == 0))
        i += 8;
      while (i < n && bytes[i] < 0x80) ++i;
      continue;
    }
    // Runs of three-byte sequences (kana, kanji, Thai) with a fixed stride, so that the next
    // load never waits for the length read from this one.
    std::uint32_t w;
    while (i + 4 <= n && (std::memcpy(&w, text + i, 4), (w & kThreeMask) == kThreeBits) &&
           SecondByteFits(kUtf8Lead[bytes[i]], bytes[i + 1]))
      i += 3;
    if (i == n || bytes[i] < 0x80) continue;
    const Utf8Lead& lead = kUtf8Lead[bytes[i]];
    std::size_t j = i + 1;
    if (j < n && SecondByteFits(lead, bytes[j])) {
      const std::size_t end = i + 1 + lead.need;
      for (++j; j < end && j < n && (bytes[j] & 0xC0) == 0x80;) ++j;
      if (j == end) {
        i = j;
        continue;
      }
    }
    // The maximal ill-formed subpart up to j becomes one replacement character.
    out.append(text + kept, i - kept);
    out.append(kReplacement);
    kept = i = j;
  }
  out.append(text + kept, n - kept);
  return out;
}
