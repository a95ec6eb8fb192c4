/*
 * Turns a text element into one ARGB8888 surface with its position. Control starts in paint, which
 * scales run sizes to pixels and passes this object to layoutText as the measurer, so the layout
 * calls back into faceFor, width and metrics. Placed spans are then rendered separately while
 * their common bounds grow, and finally blended into one surface of exactly that size. Measuring
 * and drawing both reach their font through fontOf, so the widths used for wrapping belong to the
 * fonts that get drawn.
 */
#include "platform/sdl/TextPainter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace plat {
namespace {

constexpr int kLargestPixelSize = 400;
constexpr size_t kMostCachedWidths = 20000;

Uint8 toByte(float channel) {
  return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// Rounds before clamping, so 12.5 gives 13 and 0.3 gives 1 rather than a zero-sized font.
int pixelSize(const TextStyle& style) {
  return std::clamp(static_cast<int>(std::lround(style.size)), 1, kLargestPixelSize);
}

// Straight-alpha "over" of one ARGB8888 surface onto another, so that overlapping spans (an
// italic overhang) and the transparent background keep their true colours.
void blendOver(const SDL_Surface* src, SDL_Surface* dst, int atX, int atY) {
  for (int y = 0; y < src->h; ++y) {
    int dy = atY + y;
    if (dy < 0 || dy >= dst->h) continue;
    auto* s =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
    auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
    for (int x = 0; x < src->w; ++x) {
      int dx = atX + x;
      if (dx < 0 || dx >= dst->w) continue;
      Uint32 sp = s[x], dp = d[dx];
      Uint32 sa = sp >> 24, da = dp >> 24;
      if (sa == 0) continue;
      // An opaque source or an empty destination needs no mixing. Past this point sa is at least
      // 1, so the division by outA cannot be by zero.
      if (sa == 255 || da == 0) {
        d[dx] = sp;
        continue;
      }
      // The share of the destination that still shows through. With sa 128 over da 255, keep is
      // 127 and outA 255; channels 200 over 100 give (200*128 + 100*127) / 255 = 150.
      Uint32 keep = da * (255 - sa) / 255;
      Uint32 outA = sa + keep;
      Uint32 out = outA << 24;
      for (int shift = 0; shift <= 16; shift += 8) {
        Uint32 sc = (sp >> shift) & 0xff, dc = (dp >> shift) & 0xff;
        out |= ((sc * sa + dc * keep) / outA) << shift;
      }
      d[dx] = out;
    }
  }
}

// Owns its surface until the last loop of paint frees it; x and y are relative to the box.
struct RenderedSpan {
  SDL_Surface* surface;
  int x, y;
};

}  // namespace

int TextPainter::faceFor(char32_t codepoint, int previous) {
  return fonts_.faceFor(codepoint, previous);
}

TTF_Font* TextPainter::fontOf(const TextStyle& style, int face) {
  return fonts_.font(face, pixelSize(style), style.bold, style.italic);
}

float TextPainter::width(std::string_view utf8, const TextStyle& style, int face) {
  std::string key;
  key.reserve(utf8.size() + 16);
  // Bold 24-pixel text on face 0 gets the prefix "0|24|1|". The text comes last, so a '|' inside
  // it cannot be confused with a separator.
  key += std::to_string(face) + '|' + std::to_string(pixelSize(style)) + '|' +
         static_cast<char>('0' + style.bold + 2 * style.italic) + '|';
  key += utf8;
  if (auto found = widths_.find(key); found != widths_.end()) return found->second;
  int w = 0, h = 0;
  TTF_Font* font = fontOf(style, face);
  // Measures the tail of the key because a string_view need not end in a null byte, while the key
  // does. A failure counts as width 0 and is cached too.
  if (!font || TTF_SizeUTF8(font, key.c_str() + (key.size() - utf8.size()), &w, &h) != 0) w = 0;
  if (widths_.size() > kMostCachedWidths) widths_.clear();
  widths_.emplace(std::move(key), static_cast<float>(w));
  return static_cast<float>(w);
}

FontMetrics TextPainter::metrics(const TextStyle& style, int face) {
  TTF_Font* font = fontOf(style, face);
  if (!font) return {};
  return {static_cast<float>(TTF_FontAscent(font)), static_cast<float>(-TTF_FontDescent(font))};
}

PaintedText TextPainter::paint(const Text& text, float pixelsPerUnit, float boxWidth,
                               float boxHeight) {
  if (!fonts_.usable() || text.text.empty()) return {};
  TextStyle base{text.color, text.fontSize, false, false};
  std::vector<TextRun> runs =
      text.richText ? parseRichText(text.text, base) : std::vector<TextRun>{{text.text, base}};
  // Runs were parsed in canvas units; from here on sizes are pixels, as the measurer expects.
  for (auto& run : runs) run.style.size *= pixelsPerUnit;
  TextStyle basePixels = base;
  basePixels.size *= pixelsPerUnit;
  TextBox box{boxWidth, boxHeight, text.alignment, text.wrap, text.lineSpacing};
  std::vector<PlacedLine> lines = layoutText(runs, box, basePixels, *this);

  std::vector<RenderedSpan> spans;
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const auto& line : lines) {
    for (const auto& span : line.spans) {
      TTF_Font* font = fontOf(span.style, span.face);
      if (!font || span.style.color.a <= 0) continue;
      SDL_Color color{toByte(span.style.color.r), toByte(span.style.color.g),
                      toByte(span.style.color.b), toByte(span.style.color.a)};
      SDL_Surface* surface = TTF_RenderUTF8_Blended(font, span.text.c_str(), color);
      if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        surface = converted;
      }
      if (!surface) continue;
      int x = static_cast<int>(std::lround(line.left + span.x));
      // The baseline is rounded before the ascent is subtracted, so spans of different fonts share
      // one pixel row: baseline 20.4 with ascents 18 and 12 gives tops 2 and 8.
      int y = static_cast<int>(std::lround(line.baseline)) - TTF_FontAscent(font);
      spans.push_back({surface, x, y});
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + surface->w);
      bottom = std::max(bottom, y + surface->h);
    }
  }
  PaintedText painted;
  if (!spans.empty()) {
    painted.surface =
        SDL_CreateRGBSurfaceWithFormat(0, right - left, bottom - top, 32, SDL_PIXELFORMAT_ARGB8888);
    painted.offsetX = left;
    painted.offsetY = top;
  }
  for (auto& span : spans) {
    // Spans are freed even when the target surface could not be created.
    if (painted.surface) blendOver(span.surface, painted.surface, span.x - left, span.y - top);
    SDL_FreeSurface(span.surface);
  }
  return painted;
}

}  // namespace plat
