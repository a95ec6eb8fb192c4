#pragma once
// Draws a draw list through an SDL renderer: black outside the canvas, then every item in order,
// clipped to the canvas. After the first draw only the area of the items that changed is drawn
// again (the dialogue text growing by one character redraws its box, not the screen), which
// gives the same pixels as drawing everything because every item in that area is drawn again in
// order. Main thread only.

#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Resources.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/TextPainter.h"

namespace plat {

class FrameDrawer {
 public:
  FrameDrawer(SDL_Renderer* renderer, const Resources& resources, TextPainter& painter);
  ~FrameDrawer();
  FrameDrawer(const FrameDrawer&) = delete;
  FrameDrawer& operator=(const FrameDrawer&) = delete;

  /// Draws `list` (`signatures` are its items' signatures); `moving` says more frames follow at
  /// once, so a picture whose size changes may stand in at its last size for a frame.
  void draw(const DrawList& list, const std::vector<std::uint64_t>& signatures, bool moving);
  /// The next draw covers the whole screen (the window lost its contents).
  void invalidate() { drawn_.clear(); }
  /// Whether the last draw used a stand-in and must be followed by another.
  bool wantsRedraw() const { return wantsRedraw_; }
  PictureCache& pictures() { return pictures_; }
  std::size_t textureCount() const {
    return pictures_.textureCount() + texts_.textureCount() + (dot_ ? 1 : 0);
  }

 private:
  struct Drawn {
    std::uint64_t signature = 0;
    SDL_Rect bounds{};  ///< Every pixel the item touched.
  };
  std::optional<SDL_Rect> changedArea(const DrawList& list,
                                      const std::vector<std::uint64_t>& signatures);
  SDL_Rect boundsOf(const DrawItem& item);
  /// Whether `item` paints every pixel of `area` without letting anything show through.
  bool hides(const DrawItem& item, const SDL_Rect& area);
  /// Draws one item; returns false when it was scaled (its pixels then depend on the clip).
  bool drawItem(const DrawItem& item);
  /// The part of the screen the renderer draws on now: the output within the clip rect.
  SDL_Rect visibleArea() const;
  /// Draws the parts of a large vector picture that lie in the clip, each at its exact size.
  void drawTiles(const DrawItem& item, const SDL_Rect& dst);
  bool copy(SDL_Texture* texture, const SDL_Rect& dst, const Color& tint, bool flipX, bool flipY,
            bool opaque);
  /// Narrows a scaled copy to the part of `dst` on screen, and `src` to the texels that land there.
  void cropToScreen(int width, int height, bool flipX, bool flipY, SDL_Rect& src,
                    SDL_Rect& dst) const;

  SDL_Renderer* renderer_;
  PictureCache pictures_;
  TextCache texts_;
  SDL_Texture* dot_ = nullptr;
  std::vector<Drawn> drawn_;
  SDL_Rect lastScreen_{}, lastCanvas_{};
  bool lastExact_ = false;  ///< No item of the last draw was scaled.
  bool wantsRedraw_ = false;
  bool moving_ = false;        ///< The draw under way: more frames follow at once.
  bool tilesPending_ = false;  ///< A large vector picture was drawn whole while moving.
};

}  // namespace plat
