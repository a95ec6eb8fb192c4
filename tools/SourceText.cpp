#include "tools/SourceText.h"

#include <algorithm>
#include <string_view>

#include "tools/ScnPacker.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool High(std::uint8_t b) { return b >= 0x80; }

// Each test walks the bytes as that encoding's characters and fails at the first impossible one.
// Japanese text is full of kana and punctuation: at least a quarter of its wide characters, so
// that Western or Thai bytes that happen to pair up are not taken for Japanese.
bool MostlyKana(int kana, int wide) { return wide > 0 && 4 * kana >= wide; }

bool ShiftJis(Bytes b) {
  int kana = 0, wide = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const std::uint8_t c = b[i];
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
    if (!((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) || i + 1 == b.size()) return false;
    const std::uint8_t t = b[++i];
    if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
    kana += c >= 0x81 && c <= 0x83;
    ++wide;
  }
  return MostlyKana(kana, wide);
}

bool EucJp(Bytes b) {
  int kana = 0, wide = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const std::uint8_t c = b[i];
    if (c < 0x80) continue;
    if (i + 1 == b.size()) return false;
    const std::uint8_t t = b[++i];
    if (c == 0x8E ? (t < 0xA1 || t > 0xDF) : (c < 0xA1 || c > 0xFE || t < 0xA1 || t > 0xFE))
      return false;
    kana += c == 0xA1 || c == 0xA4 || c == 0xA5;
    ++wide;
  }
  return MostlyKana(kana, wide);
}

// Thai letters are single bytes from 0xA1 on, and Thai words run without spaces, so the high
// bytes come in runs; Western accented letters stand alone between ASCII letters.
bool Thai(Bytes b) {
  std::size_t high = 0, runs = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (!High(b[i])) continue;
    if (b[i] < 0xA1 || b[i] > 0xFB) return false;
    ++high;
    if (i == 0 || !High(b[i - 1])) ++runs;
  }
  return runs > 0 && high >= 3 * runs;
}

// Wide encodings put a zero byte beside every ASCII character, so their zeros keep to one side
// of the byte pairs. A single zero byte is a stray byte in UTF-8 text, whatever the file's size:
// a wide line with its line feed holds two.
std::optional<std::string> Wide(Bytes b) {
  if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return "UTF-32 LE";
  if (b.size() >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return "UTF-32 BE";
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) return "UTF-16 LE";
  if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) return "UTF-16 BE";
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (b[i] == 0) ++(i % 2 ? odd : even);
  if ((even + odd) * 16 < b.size() || even + odd < 2) return std::nullopt;
  if (odd > 4 * even) return "UTF-16 LE";
  if (even > 4 * odd) return "UTF-16 BE";
  return "binary data, not text";
}

int LineOf(Bytes b, std::size_t at) {
  return 1 + static_cast<int>(std::count(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(at),
                                         static_cast<std::uint8_t>('\n')));
}

}  // namespace

std::optional<std::string> LikelyEncoding(Bytes b) {
  if (auto wide = Wide(b)) return wide;
  if (!FirstIllFormedUtf8(b)) return std::nullopt;
  if (EucJp(b)) return "EUC-JP";
  if (ShiftJis(b)) return "Shift_JIS";
  if (Thai(b)) return "TIS-620 (Thai)";
  return "Windows-1252 (Latin-1)";
}

LintFinding NotUtf8(Bytes b, const std::string& file, const std::string& encoding) {
  const std::optional<std::size_t> bad = FirstIllFormedUtf8(b);
  const bool wide = encoding.starts_with("UTF-") || !bad;
  return {file, wide ? 1 : LineOf(b, *bad), true,
          "the file is not UTF-8; it looks like " + encoding + ": save it as UTF-8"};
}

bool ReadableUtf8(Bytes b, const std::string& file, std::vector<LintFinding>& findings) {
  if (std::optional<std::string> encoding = LikelyEncoding(b)) {
    findings.push_back(NotUtf8(b, file, *encoding));
    return false;
  }
  if (const auto nul = std::find(b.begin(), b.end(), std::uint8_t{0}); nul != b.end())
    findings.push_back({file, LineOf(b, static_cast<std::size_t>(nul - b.begin())), false,
                        "the line holds a NUL byte; it is read as it stands"});
  return true;
}

std::optional<LintFinding> CarriageReturns(std::string_view text, const std::string& file,
                                           bool kept) {
  const std::size_t at = text.find("\r\n");
  if (at == std::string_view::npos) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const int line = LineOf({bytes, text.size()}, at);
  if (kept)
    return LintFinding{file, line, false,
                       "the lines end with CR LF; the carriage returns stay part of each line's "
                       "last field"};
  return LintFinding{file, line, false, "the lines end with CR LF; they are read as LF"};
}

std::optional<std::string> SourceText(std::string bytes, const std::string& file,
                                      std::vector<LintFinding>& findings) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (!ReadableUtf8({data, bytes.size()}, file, findings)) return std::nullopt;
  if (bytes.starts_with(kBom)) {
    bytes.erase(0, kBom.size());
    findings.push_back({file, 1, false, "the file starts with a byte order mark; it is left out"});
  }
  if (std::optional<LintFinding> crlf = CarriageReturns(bytes, file, false)) {
    findings.push_back(std::move(*crlf));
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n') text += bytes[i];
    bytes = std::move(text);
  }
  return bytes;
}
