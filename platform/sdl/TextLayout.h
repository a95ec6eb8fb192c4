#pragma once
// Lays styled runs out in lines: a font per character, line feeds, wrapping inside a width,
// Japanese line-breaking rules, alignment. Works in pixels through a measurer, so it holds no
// font itself and can be tested and fuzzed without one. Bad UTF-8 becomes U+FFFD.

#include <string>
#include <string_view>
#include <vector>

#include "platform/RichText.h"
#include "platform/Scene.h"

namespace plat {

struct FontMetrics {
  float ascent = 0;   ///< Baseline to the top of the font's tallest glyphs, pixels.
  float descent = 0;  ///< Baseline to the bottom, pixels (positive).
};

/// What the layout asks of the fonts; sizes in styles are pixels.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  /// The face that draws `codepoint`; `previous` is the face of the character before (or -1),
  /// kept for characters every script shares (spaces, digits, punctuation) when it has them.
  virtual int faceFor(char32_t codepoint, int previous) = 0;
  virtual float width(std::string_view utf8, const TextStyle& style, int face) = 0;
  virtual FontMetrics metrics(const TextStyle& style, int face) = 0;
};

/// A stretch of one line drawn with one face and style; x from the line's left edge.
struct PlacedSpan {
  std::string text;
  TextStyle style;
  int face = 0;
  float x = 0;
  float width = 0;
};

struct PlacedLine {
  std::vector<PlacedSpan> spans;
  float left = 0;  ///< Line start relative to the box's left edge (after alignment).
  float width = 0;
  float baseline = 0;  ///< Relative to the box's top edge, y down.
  float ascent = 0;
  float descent = 0;
};

struct TextBox {
  float width = 0;   ///< Wrapping width and alignment box, pixels.
  float height = 0;  ///< Vertical alignment box, pixels.
  TextAlign alignment = TextAlign::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1;
};

/// Lines of `runs` inside `box`; lines that do not fit below the box still appear (overflow).
std::vector<PlacedLine> layoutText(const std::vector<TextRun>& runs, const TextBox& box,
                                   const TextStyle& base, TextMeasurer& measurer);

/// Code points of a UTF-8 string, malformed sequences as U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);
std::string encodeUtf8(std::u32string_view codepoints);

}  // namespace plat
