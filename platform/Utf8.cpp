#include "platform/Utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace plat {

namespace {
constexpr char32_t kReplacement = U'\uFFFD';
}  // namespace

CodePoint utf8At(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b = byte(at);
  if (b < 0x80) return {b, 1};
  // The length of the sequence and the allowed range of its second byte, which rules out
  // overlong forms, surrogates and code points above U+10FFFF.
  int need = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;
  char32_t value = 0;
  if (b >= 0xC2 && b <= 0xDF) need = 1, value = b & 0x1F;
  else if (b == 0xE0) need = 2, lo = 0xA0, value = b & 0x0F;
  else if (b >= 0xE1 && b <= 0xEC) need = 2, value = b & 0x0F;
  else if (b == 0xED) need = 2, hi = 0x9F, value = b & 0x0F;
  else if (b >= 0xEE && b <= 0xEF) need = 2, value = b & 0x0F;
  else if (b == 0xF0) need = 3, lo = 0x90, value = b & 0x07;
  else if (b >= 0xF1 && b <= 0xF3) need = 3, value = b & 0x07;
  else if (b == 0xF4) need = 3, hi = 0x8F, value = b & 0x07;
  std::size_t j = at + 1;
  int got = 0;
  while (got < need && j < s.size()) {
    const std::uint8_t c = byte(j);
    if (got == 0 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) break;
    value = (value << 6) | (c & 0x3F);
    ++j;
    ++got;
  }
  if (need > 0 && got == need) return {value, j - at};
  return {kReplacement, j - at};
}

std::size_t utf8Count(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); i += utf8At(s, i).size) ++count;
  return count;
}

std::size_t utf8FirstSize(std::string_view s) { return s.empty() ? 0 : utf8At(s, 0).size; }

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

// Where a 4-byte word read from memory holds byte `position` of the text.
constexpr std::uint32_t inWord(int position, std::uint32_t byte) {
  return byte << 8 * (std::endian::native == std::endian::little ? position : 3 - position);
}
// 1110xxxx 10xxxxxx 10xxxxxx: a three-byte sequence's top bits.
constexpr std::uint32_t kThreeMask = inWord(0, 0xF0) | inWord(1, 0xC0) | inWord(2, 0xC0);
constexpr std::uint32_t kThreeBits = inWord(0, 0xE0) | inWord(1, 0x80) | inWord(2, 0x80);

}  // namespace

std::string wellFormedUtf8(std::span<const std::uint8_t> bytes) {
  const std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t n = s.size();
  std::string out;
  out.reserve(n);
  std::size_t kept = 0;  // s[kept, i) is well-formed and copied in one go.
  for (std::size_t i = 0; i < n;) {
    // ASCII eight bytes at a time, then three-byte sequences (kana, kanji) whose lead byte
    // allows any second byte, each run with a fixed stride so that the next load need not wait
    // for this one. Everything else goes one character at a time.
    std::uint64_t word;
    while (i + 8 <= n && (std::memcpy(&word, s.data() + i, 8), (word & 0x8080808080808080u) == 0))
      i += 8;
    std::uint32_t w;
    while (i + 4 <= n && (std::memcpy(&w, s.data() + i, 4), (w & kThreeMask) == kThreeBits) &&
           bytes[i] != 0xE0 && bytes[i] != 0xED)
      i += 3;
    if (i == n) break;
    const CodePoint cp = utf8At(s, i);
    if (cp.value == kReplacement && s.substr(i, cp.size) != "\xEF\xBF\xBD") {
      out.append(s.substr(kept, i - kept));
      appendUtf8(out, cp.value);
      kept = i + cp.size;
    }
    i += cp.size;
  }
  out.append(s.substr(kept));
  return out;
}

std::string printable(std::string_view text) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  const bool plain = std::all_of(data, data + text.size(),
                                 [](std::uint8_t b) { return b >= 0x20 && b != 0x7F && b < 0x80; });
  if (plain) return std::string(text);
  const std::string valid = wellFormedUtf8({data, text.size()});
  std::string out;
  out.reserve(valid.size());
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < valid.size();) {
    const CodePoint cp = utf8At(valid, i);
    const char32_t c = cp.value;
    if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c < 0x20 || c == 0x7F) out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    else if (c >= 0x80 && c <= 0x9F) out += {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
    else out.append(valid, i, cp.size);
    i += cp.size;
  }
  return out;
}

}  // namespace plat
