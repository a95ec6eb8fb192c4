#include "platform/sdl/FrameDrawer.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace plat {
namespace {

constexpr int kDotSize = 32;
constexpr int kTileSide = 768;  // Parts of a large vector picture, rasterised one by one.

Uint8 toByte(float channel) {
  return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// A soft round dot, white, for particles that name no picture.
SDL_Texture* makeDot(SDL_Renderer* renderer) {
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, kDotSize, kDotSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < kDotSize; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < kDotSize; ++x) {
      float dx = (static_cast<float>(x) + 0.5f) / kDotSize * 2 - 1;
      float dy = (static_cast<float>(y) + 0.5f) / kDotSize * 2 - 1;
      float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      row[x] = (static_cast<Uint32>(toByte(a * a)) << 24) | 0xffffff;
    }
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
  SDL_FreeSurface(s);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  if (SDL_RectEmpty(&a)) return b;
  if (SDL_RectEmpty(&b)) return a;
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

FrameDrawer::FrameDrawer(SDL_Renderer* renderer, const Resources& resources, TextPainter& painter)
    : renderer_(renderer),
      pictures_(renderer, resources),
      texts_(renderer, painter),
      dot_(makeDot(renderer)) {}

FrameDrawer::~FrameDrawer() {
  if (dot_) SDL_DestroyTexture(dot_);
}

SDL_Rect FrameDrawer::boundsOf(const DrawItem& item) {
  SDL_Rect box{item.x, item.y, item.width, item.height};
  if (item.kind != DrawKind::Text) return box;
  return unite(box, texts_.get(*item.object, *item.text, box, item.fontScale).rect);
}

std::optional<SDL_Rect> FrameDrawer::changedArea(const DrawList& list,
                                                 const std::vector<std::uint64_t>& signatures) {
  SDL_Rect screen{0, 0, list.screenWidth, list.screenHeight};
  SDL_Rect canvas{list.clipX, list.clipY, list.clipWidth, list.clipHeight};
  if (!lastExact_ || drawn_.size() != list.items.size() || !sameRect(screen, lastScreen_) ||
      !sameRect(canvas, lastCanvas_))
    return std::nullopt;
  SDL_Rect area{};
  for (size_t i = 0; i < drawn_.size(); ++i) {
    if (drawn_[i].signature == signatures[i]) continue;
    area = unite(area, drawn_[i].bounds);
    area = unite(area, boundsOf(list.items[i]));
  }
  return area;
}

/// Whether an untinted fill or picture spans the whole area (a picture may still have holes).
static bool spans(const DrawItem& item, const SDL_Rect& area) {
  SDL_Rect dst{item.x, item.y, item.width, item.height};
  SDL_Rect common;
  return item.color.a >= 1 && (item.kind == DrawKind::Fill || item.kind == DrawKind::Picture) &&
         SDL_IntersectRect(&dst, &area, &common) && sameRect(common, area);
}

bool FrameDrawer::hides(const DrawItem& item, const SDL_Rect& area) {
  if (!spans(item, area)) return false;
  return item.kind == DrawKind::Fill ||
         pictures_.get(*item.picture, item.width, item.height).opaque;
}

void FrameDrawer::draw(const DrawList& list, const std::vector<std::uint64_t>& signatures,
                       bool moving) {
  pictures_.beginDraw(moving);
  moving_ = moving;
  tilesPending_ = false;
  SDL_Rect screen{0, 0, list.screenWidth, list.screenHeight};
  SDL_Rect canvas{list.clipX, list.clipY, list.clipWidth, list.clipHeight};
  SDL_Rect area = changedArea(list, signatures).value_or(screen);
  SDL_Rect inside;
  bool visible = SDL_IntersectRect(&area, &canvas, &inside);

  // Items under the topmost opaque one that covers the whole area cannot show.
  size_t first = 0;
  if (visible) {
    // Nothing under the topmost item that spans the area can show (a closed curtain hides the
    // whole stage), so only the pictures from there up are rasterised, together.
    size_t lowest = list.items.size();
    while (lowest > 0 && !spans(list.items[lowest - 1], inside)) --lowest;
    if (lowest > 0) --lowest;
    std::vector<PictureCache::Request> pictures;
    for (size_t i = lowest; i < list.items.size(); ++i)
      if (list.items[i].kind == DrawKind::Picture)
        pictures.push_back({list.items[i].picture, list.items[i].width, list.items[i].height});
    pictures_.prefetch(pictures);
    for (size_t i = list.items.size(); i-- > 0 && first == 0;)
      if (hides(list.items[i], inside)) first = i + 1;
  }
  bool covered = first > 0 && sameRect(inside, area);
  if (first > 0) --first;
  if (!covered) {
    SDL_RenderSetClipRect(renderer_, &area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer_, &area);
  }
  if (visible) SDL_RenderSetClipRect(renderer_, &inside);

  drawn_.resize(list.items.size());
  lastExact_ = true;
  for (size_t i = 0; i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    drawn_[i] = {signatures[i], boundsOf(item)};
    if (visible && i >= first) lastExact_ = drawItem(item) && lastExact_;
  }
  lastScreen_ = screen;
  lastCanvas_ = canvas;
  SDL_RenderPresent(renderer_);
  // A picture drawn whole while moving, from a reduced or stand-in texture, is drawn again
  // exactly once it holds still.
  wantsRedraw_ = pictures_.takeApproximated() || tilesPending_;
  pictures_.endDraw();
  texts_.sweep();
}

bool FrameDrawer::drawItem(const DrawItem& item) {
  SDL_Rect dst{item.x, item.y, item.width, item.height};
  if (dst.w <= 0 || dst.h <= 0) return true;
  const Color& c = item.color;
  switch (item.kind) {
    case DrawKind::Fill:
      SDL_SetRenderDrawBlendMode(renderer_, c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer_, toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
      SDL_RenderFillRect(renderer_, &dst);
      return true;
    case DrawKind::Picture: {
      // Larger than a texture may be, vector art held still is drawn in exact parts; while it
      // moves (a zoom) the whole picture stands in, reduced.
      if (!item.flipX && !item.flipY && pictures_.wantsTiles(*item.picture, dst.w, dst.h)) {
        if (!moving_) {
          drawTiles(item, dst);
          return true;
        }
        tilesPending_ = true;
      }
      auto picture = pictures_.get(*item.picture, dst.w, dst.h);
      if (!picture.texture) return true;
      return copy(picture.texture, dst, c, item.flipX, item.flipY, picture.opaque && c.a >= 1);
    }
    case DrawKind::Dot: return !dot_ || copy(dot_, dst, c, false, false, false);
    case DrawKind::Text: {
      auto text = texts_.get(*item.object, *item.text, dst, item.fontScale);
      return !text.texture || copy(text.texture, text.rect, Color{}, false, false, false);
    }
  }
  return true;
}

SDL_Rect FrameDrawer::visibleArea() const {
  SDL_Rect visible{0, 0, 0, 0};
  SDL_GetRendererOutputSize(renderer_, &visible.w, &visible.h);
  SDL_Rect clip;
  SDL_RenderGetClipRect(renderer_, &clip);
  if (!SDL_RectEmpty(&clip)) SDL_IntersectRect(&visible, &clip, &visible);
  return visible;
}

void FrameDrawer::drawTiles(const DrawItem& item, const SDL_Rect& dst) {
  const SDL_Rect visible = visibleArea();
  SDL_Rect shown;
  if (!SDL_IntersectRect(&dst, &visible, &shown)) return;
  std::vector<SDL_Rect> parts;
  const int left = (shown.x - dst.x) / kTileSide * kTileSide;
  const int top = (shown.y - dst.y) / kTileSide * kTileSide;
  for (int y = top; y < shown.y + shown.h - dst.y; y += kTileSide)
    for (int x = left; x < shown.x + shown.w - dst.x; x += kTileSide)
      parts.push_back({x, y, std::min(kTileSide, dst.w - x), std::min(kTileSide, dst.h - y)});
  pictures_.prefetchTiles(*item.picture, dst.w, dst.h, parts);
  for (const SDL_Rect& part : parts) {
    auto picture = pictures_.tile(*item.picture, dst.w, dst.h, part);
    if (!picture.texture) continue;
    const SDL_Rect to{dst.x + part.x, dst.y + part.y, part.w, part.h};
    copy(picture.texture, to, item.color, false, false, picture.opaque && item.color.a >= 1);
  }
}

bool FrameDrawer::copy(SDL_Texture* texture, const SDL_Rect& dst, const Color& tint, bool flipX,
                       bool flipY, bool opaque) {
  SDL_SetTextureColorMod(texture, toByte(tint.r), toByte(tint.g), toByte(tint.b));
  SDL_SetTextureAlphaMod(texture, toByte(tint.a));
  SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  int width = 0, height = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
  const bool exact = width == dst.w && height == dst.h;
  SDL_Rect src{0, 0, width, height};
  SDL_Rect to = dst;
  if (!exact) cropToScreen(width, height, flipX, flipY, src, to);
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  if (flip)
    SDL_RenderCopyEx(renderer_, texture, &src, &to, 0, nullptr,
                     static_cast<SDL_RendererFlip>(flip));
  else SDL_RenderCopy(renderer_, texture, &src, &to);
  return exact;
}

// The software renderer scales a copy that reaches past the screen into a temporary surface of
// the whole destination first: for a zoomed tall picture that is many times the screen, every
// frame. Copying only the part of the texture that lands on the visible area keeps the work to
// the screen's size; the source rect is rounded to whole texels, which shifts the result by at
// most one texel's worth.
void FrameDrawer::cropToScreen(int width, int height, bool flipX, bool flipY, SDL_Rect& src,
                               SDL_Rect& dst) const {
  const SDL_Rect visible = visibleArea();
  SDL_Rect shown;
  if (!SDL_IntersectRect(&dst, &visible, &shown) || sameRect(shown, dst)) return;
  // Texel edges of the shown part, measured from the texture's own left and top.
  auto span = [](int from, int to, int dstFrom, int dstSize, int texels, bool mirrored) {
    const double k = static_cast<double>(texels) / dstSize;
    double a = (from - dstFrom) * k, b = (to - dstFrom) * k;
    if (mirrored) std::tie(a, b) = std::pair{texels - b, texels - a};
    const int lo = std::clamp(static_cast<int>(std::lround(a)), 0, texels - 1);
    const int hi = std::clamp(static_cast<int>(std::lround(b)), lo + 1, texels);
    return std::pair{lo, hi - lo};
  };
  std::tie(src.x, src.w) = span(shown.x, shown.x + shown.w, dst.x, dst.w, width, flipX);
  std::tie(src.y, src.h) = span(shown.y, shown.y + shown.h, dst.y, dst.h, height, flipY);
  dst = shown;
}

}  // namespace plat
