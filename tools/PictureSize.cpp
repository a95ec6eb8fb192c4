/*
 * Finds a picture's pixel size from its leading bytes or markup, without decoding the image.
 * ReadPictureSize picks a reader by signature, and each reader passes its numbers through Checked,
 * which turns unusable ones into no result.
 */
#include "tools/PictureSize.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/FloatChars.h"

namespace {

// Does no bounds check, so callers must make sure that at + bytes lies within b. The bytes 00 00
// 01 A4 give 420.
std::uint32_t BigEndian(std::string_view b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int k = 0; k < bytes; ++k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  return v;
}

std::optional<PictureSize> Checked(double w, double h) {
  // Written as a negated "all good" test so that NaN fails too; the upper bound keeps the rounded
  // values within int.
  if (!(w > 0 && h > 0 && w < 1e6 && h < 1e6)) return std::nullopt;
  return PictureSize{static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
}

std::optional<PictureSize> Png(std::string_view b) {
  // The signature, then the IHDR chunk: length, "IHDR", width, height.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
  return Checked(BigEndian(b, 16, 4), BigEndian(b, 20, 4));
}

std::optional<PictureSize> Jpeg(std::string_view b) {
  // Starts behind the two-byte signature. A frame header needs nine bytes from its marker: marker
  // 2, length 2, precision 1, height 2, width 2.
  for (std::size_t at = 2; at + 9 <= b.size();) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
    const auto marker = static_cast<unsigned char>(b[at + 1]);
    // Start-of-frame markers (not the Huffman, arithmetic-coding or JPEG-extension ones).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return Checked(BigEndian(b, at + 7, 2), BigEndian(b, at + 5, 2));
    // The stored length counts its own two bytes but not the marker, hence the extra 2: a segment
    // at 2 with length 16 leads to 20.
    at += 2 + BigEndian(b, at + 2, 2);
  }
  return std::nullopt;
}

// The numeric start of an attribute value ("420", "420px", "12.5"); 0 when it has none.
double Number(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == ',')) s.remove_prefix(1);
  float v = 0;
  plat::floatFromChars(s.data(), s.data() + s.size(), v);
  return v;
}

// The value of attribute `name` in an SVG start tag.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    // Requiring white space before the name keeps "width" from matching inside "stroke-width"; the
    // search then goes on behind the false match.
    const bool wordStart = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' ||
                                      tag[at - 1] == '\t' || tag[at - 1] == '\r');
    std::size_t eq = at + name.size();
    while (eq < tag.size() && tag[eq] == ' ') ++eq;
    if (!wordStart || eq + 1 >= tag.size() || tag[eq] != '=') continue;
    std::size_t open = eq + 1;
    while (open < tag.size() && tag[open] == ' ') ++open;
    if (open >= tag.size() || (tag[open] != '"' && tag[open] != '\'')) continue;
    const std::size_t close = tag.find(tag[open], open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return tag.substr(open + 1, close - open - 1);
  }
  return std::nullopt;
}

std::optional<PictureSize> Svg(std::string_view b) {
  const std::size_t start = b.find("<svg");
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = b.find('>', start);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view tag = b.substr(start, end - start);
  const auto width = Attribute(tag, "width");
  const auto height = Attribute(tag, "height");
  // A percentage is relative to the surrounding page, and Number would read "100%" as 100, so such
  // sizes fall through to the viewBox, as do missing or unusable ones.
  if (width && height && !width->ends_with('%') && !height->ends_with('%'))
    if (auto size = Checked(Number(*width), Number(*height))) return size;
  const auto box = Attribute(tag, "viewBox");
  if (!box) return std::nullopt;
  // "min-x min-y width height", separated by spaces or commas.
  float v[4] = {};
  std::string_view rest = *box;
  for (float& x : v) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == ',')) rest.remove_prefix(1);
    const auto [ptr, ec] = plat::floatFromChars(rest.data(), rest.data() + rest.size(), x);
    if (ec != std::errc()) return std::nullopt;
    rest.remove_prefix(static_cast<std::size_t>(ptr - rest.data()));
  }
  // Only the extent counts, not the origin: "0 0 800 600" gives 800 by 600.
  return Checked(v[2], v[3]);
}

}  // namespace

std::optional<PictureSize> ReadPictureSize(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return Png(bytes);
  if (bytes.starts_with("\xFF\xD8")) return Jpeg(bytes);
  // Anything without a known signature is tried as SVG, and the cut at 64 KiB bounds the search
  // for the start tag in large files.
  return Svg(bytes.substr(0, 64u << 10));
}
