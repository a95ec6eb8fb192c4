// Any bytes as rich-text markup: parsed into runs, stripped, and laid out in a narrow box with
// a measurer that gives every character a width, so wrapping and Japanese line breaking run too.
#include "platform/RichText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sdl/TextLayout.h"

namespace {

class Measurer : public plat::TextMeasurer {
 public:
  int faceFor(char32_t c, int previous) override {
    return c < 0x80 && previous >= 0 ? previous : c >> 12 & 3;
  }
  float width(std::string_view utf8, const plat::TextStyle& style, int) override {
    return static_cast<float>(plat::decodeUtf8(utf8).size()) * style.size * 0.5f;
  }
  plat::FontMetrics metrics(const plat::TextStyle& style, int face) override {
    return {style.size * (0.7f + 0.1f * face), style.size * 0.2f};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view markup(reinterpret_cast<const char*>(data), size);
  plat::TextStyle base;
  base.size = 20;
  auto runs = plat::parseRichText(markup, base);
  (void)plat::stripRichTextTags(markup);
  Measurer measurer;
  for (auto& run : runs) run.style.size = run.style.size > 200 ? 200 : run.style.size;
  plat::TextBox box{size % 2 ? 120.0f : 0.0f, 80, static_cast<plat::TextAlign>(size % 9), true, 1};
  (void)plat::layoutText(runs, box, base, measurer);
  return 0;
}
