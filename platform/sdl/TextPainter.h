#pragma once
// Draws a text element into a surface: rich-text runs laid out in its box, each span rendered
// with its own font and aligned on the line's baseline. Widths are cached per span, so a text
// that grows by one character per tick measures only what is new. Main thread only.

#include <SDL2/SDL.h>

#include <string>
#include <unordered_map>

#include "platform/Scene.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/TextLayout.h"

namespace plat {

/// A drawn text: the surface (caller frees it; nullptr when nothing shows) and where its upper
/// left corner sits relative to the box's upper left corner, in pixels.
struct PaintedText {
  SDL_Surface* surface = nullptr;
  int offsetX = 0;
  int offsetY = 0;
};

class TextPainter : private TextMeasurer {
 public:
  explicit TextPainter(FontSet& fonts) : fonts_(fonts) {}

  /// Lays out and draws `text` in a box of `boxWidth` × `boxHeight` pixels, where one canvas unit
  /// of font size is `pixelsPerUnit` pixels.
  PaintedText paint(const Text& text, float pixelsPerUnit, float boxWidth, float boxHeight);

 private:
  int faceFor(char32_t codepoint, int previous) override;
  float width(std::string_view utf8, const TextStyle& style, int face) override;
  FontMetrics metrics(const TextStyle& style, int face) override;
  TTF_Font* fontOf(const TextStyle& style, int face);

  FontSet& fonts_;
  std::unordered_map<std::string, float> widths_;
};

}  // namespace plat
