/*
 * Turns rich-text markup into runs of equally styled text, and colour values into colours. The
 * parser looks for '<', cuts out a candidate tag by shape and length, then offers it to a set of
 * open styles that accepts or refuses it. An accepted tag changes the style of the text after it;
 * a refused one comes out as ordinary characters. No state outlives a call.
 */
#include "platform/RichText.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/FloatChars.h"

namespace plat {
namespace {

struct NamedColor {
  std::string_view name;
  unsigned rgb;
};

// The HTML names a writer reaches for, with their HTML values.
constexpr std::array kNamedColors{
    NamedColor{"aqua", 0x00ffff},    NamedColor{"black", 0x000000},
    NamedColor{"blue", 0x0000ff},    NamedColor{"brown", 0xa52a2a},
    NamedColor{"cyan", 0x00ffff},    NamedColor{"darkblue", 0x00008b},
    NamedColor{"fuchsia", 0xff00ff}, NamedColor{"gold", 0xffd700},
    NamedColor{"gray", 0x808080},    NamedColor{"green", 0x008000},
    NamedColor{"grey", 0x808080},    NamedColor{"lightblue", 0xadd8e6},
    NamedColor{"lime", 0x00ff00},    NamedColor{"magenta", 0xff00ff},
    NamedColor{"maroon", 0x800000},  NamedColor{"navy", 0x000080},
    NamedColor{"olive", 0x808000},   NamedColor{"orange", 0xffa500},
    NamedColor{"pink", 0xffc0cb},    NamedColor{"purple", 0x800080},
    NamedColor{"red", 0xff0000},     NamedColor{"silver", 0xc0c0c0},
    NamedColor{"teal", 0x008080},    NamedColor{"white", 0xffffff},
    NamedColor{"yellow", 0xffff00},
};

// Folds only `a`, so `b` must already be lower case: ("Red", "red") matches, ("red", "Red") does
// not.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i]))
      return false;
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Needs two checked hex digits at `at`, since a -1 from hexDigit would go straight into the sum.
// "80" gives 8 * 16 + 0 = 128, about 0.502.
float channel(std::string_view hex, size_t at) {
  return static_cast<float>(hexDigit(hex[at]) * 16 + hexDigit(hex[at + 1])) / 255.0f;
}

// Strips one pair of matching quotes; the size check keeps a lone quote from counting as both
// ends.
std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::optional<float> parseSize(std::string_view v) {
  float size = 0;
  auto [end, ec] = floatFromChars(v.data(), v.data() + v.size(), size);
  // The number must fill the whole value, so "32px" is refused, as are zero, negative and infinite
  // sizes.
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(size) || size <= 0)
    return std::nullopt;
  return size;
}

// The state the open tags make: one stack per tag kind, so closing one kind never ends another.
class StyleStack {
 public:
  explicit StyleStack(const TextStyle& base) : base_(base) {}

  TextStyle current() const {
    TextStyle s = base_;
    if (!colors_.empty()) s.color = colors_.back();
    if (!sizes_.empty()) s.size = sizes_.back();
    s.bold = bold_ > 0;
    s.italic = italic_ > 0;
    return s;
  }

  // Applies the tag between '<' and '>'; false when it is not a tag this markup knows.
  bool apply(std::string_view tag) {
    bool closing = !tag.empty() && tag.front() == '/';
    if (closing) tag.remove_prefix(1);
    std::string_view name = tag, value;
    bool hasValue = false;
    if (auto eq = tag.find('='); eq != std::string_view::npos) {
      name = tag.substr(0, eq);
      value = unquote(tag.substr(eq + 1));
      hasValue = true;
    }
    // A closing tag carries no value: "</color=red>" is refused and shown as text.
    if (closing) return !hasValue && close(name);
    if (equalsIgnoreCase(name, "b") && !hasValue) return ++bold_, true;
    if (equalsIgnoreCase(name, "i") && !hasValue) return ++italic_, true;
    // Counted so that its closing tag pairs; it has no effect on current().
    if (equalsIgnoreCase(name, "material") && hasValue) return ++material_, true;
    if (equalsIgnoreCase(name, "color") && hasValue) {
      // Pushes the colour in force, whose alpha already includes the base's, so it is not faded a
      // second time.
      if (value.empty()) return colors_.push_back(current().color), true;
      auto color = parseColorValue(value);
      if (!color) return false;
      // The element's own alpha still fades tagged text.
      color->a *= base_.color.a;
      return colors_.push_back(*color), true;
    }
    if (equalsIgnoreCase(name, "size") && hasValue) {
      auto size = parseSize(value);
      if (!size) return false;
      return sizes_.push_back(*size), true;
    }
    return false;
  }

 private:
  // Undoes one open tag of the kind; false when none is open, so a stray closing tag is shown as
  // text.
  bool close(std::string_view name) {
    auto pop = [](auto& stack) {
      if (stack.empty()) return false;
      stack.pop_back();
      return true;
    };
    auto drop = [](int& count) { return count > 0 ? (--count, true) : false; };
    if (equalsIgnoreCase(name, "color")) return pop(colors_);
    if (equalsIgnoreCase(name, "size")) return pop(sizes_);
    if (equalsIgnoreCase(name, "b")) return drop(bold_);
    if (equalsIgnoreCase(name, "i")) return drop(italic_);
    if (equalsIgnoreCase(name, "material")) return drop(material_);
    return false;
  }

  TextStyle base_;
  std::vector<Color> colors_;
  std::vector<float> sizes_;
  int bold_ = 0, italic_ = 0, material_ = 0;
};

// Tags are short and never hold another '<'; anything else is text.
constexpr size_t kLongestTag = 64;

std::optional<std::string_view> tagAt(std::string_view markup, size_t at) {
  // A second '<' ends the search: in "<<b>" the first is text and the second opens the tag.
  auto end = markup.find_first_of("<>", at + 1);
  // The distance includes the '<', so the longest content accepted is 63 characters.
  if (end == std::string_view::npos || markup[end] != '>' || end - at > kLongestTag)
    return std::nullopt;
  return markup.substr(at + 1, end - at - 1);
}

}  // namespace

std::optional<Color> parseColorValue(std::string_view value) {
  if (!value.empty() && value.front() == '#') {
    auto hex = value.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    for (char c : hex)
      if (hexDigit(c) < 0) return std::nullopt;
    return Color{channel(hex, 0), channel(hex, 2), channel(hex, 4),
                 hex.size() == 8 ? channel(hex, 6) : 1.0f};
  }
  // Named colours are opaque: orange, 0xffa500, splits into 255, 165 and 0, giving about 1, 0.647
  // and 0.
  for (const auto& named : kNamedColors) {
    if (equalsIgnoreCase(value, named.name))
      return Color{static_cast<float>((named.rgb >> 16) & 0xff) / 255.0f,
                   static_cast<float>((named.rgb >> 8) & 0xff) / 255.0f,
                   static_cast<float>(named.rgb & 0xff) / 255.0f, 1.0f};
  }
  return std::nullopt;
}

std::vector<TextRun> parseRichText(std::string_view markup, const TextStyle& base) {
  std::vector<TextRun> runs;
  StyleStack styles(base);
  auto append = [&](std::string_view text) {
    if (text.empty()) return;
    TextStyle style = styles.current();
    // Text joins the last run when the style has come back to the same value: "a<b></b>b" yields
    // one run, "ab".
    if (runs.empty() || !(runs.back().style == style)) runs.push_back({std::string(text), style});
    else runs.back().text += text;
  };
  size_t at = 0;
  while (at < markup.size()) {
    size_t open = markup.find('<', at);
    if (open == std::string_view::npos) {
      append(markup.substr(at));
      break;
    }
    append(markup.substr(at, open - at));
    auto tag = tagAt(markup, open);
    if (tag && styles.apply(*tag)) {
      // Skips the content and both brackets: "<b>" advances by 1 + 2 = 3.
      at = open + tag->size() + 2;
    } else {
      // Emits the '<' alone and resumes right behind it, so a '<' that cut this candidate short
      // gets its own try.
      append("<");
      at = open + 1;
    }
  }
  return runs;
}

std::string stripRichTextTags(std::string_view markup) {
  std::string shown;
  // The base affects how runs look, not which characters they hold, so a default style will do.
  for (const auto& run : parseRichText(markup, TextStyle{})) shown += run.text;
  return shown;
}

}  // namespace plat
