#pragma once
// Rich-text markup of text elements: colour, size, bold and italic tags.
//
// `<color=NAME>`, `<color=#RRGGBB>`, `<color=#RRGGBBAA>`, `<size=N>`, `<b>`, `<i>`, `<material=..>`
// and their closing tags. An empty colour value keeps the current colour (so its closing tag still
// pairs). A tag that is not one of these, has a value it cannot read, or closes nothing open is
// shown as the characters it is made of. Pure functions: no font, no drawing; any byte string is
// accepted (bad UTF-8 passes through for the renderer to replace).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace plat {

struct TextStyle {
  Color color;
  float size = 32;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

/// A stretch of characters that share one style.
struct TextRun {
  std::string text;
  TextStyle style;
};

/// Splits markup into styled runs, starting from `base`; adjacent runs always differ in style.
std::vector<TextRun> parseRichText(std::string_view markup, const TextStyle& base);

/// The characters of the markup as they are shown, tags removed.
std::string stripRichTextTags(std::string_view markup);

/// A colour by name ("navy", "grey") or "#RRGGBB" / "#RRGGBBAA"; nothing when unreadable.
std::optional<Color> parseColorValue(std::string_view value);

}  // namespace plat
