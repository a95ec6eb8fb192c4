/*
 * Reads back the pixels the renderer holds, shrinks them with a scaled blit and encodes the result
 * as PNG into a string that serves as the output stream's memory. Bad arguments return nothing
 * silently, while a failed surface, read, blit or encode ends in one shared log line.
 */
#include "platform/sdl/ScreenPicture.h"

#include <SDL2/SDL_image.h>

#include <memory>

#include "platform/Log.h"

namespace plat {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace

std::optional<std::string> screenPicturePng(SDL_Renderer* renderer, const SDL_Rect& area,
                                            int width) {
  int frameWidth = 0, frameHeight = 0;
  if (!renderer || SDL_GetRendererOutputSize(renderer, &frameWidth, &frameHeight) != 0 ||
      frameWidth <= 0 || frameHeight <= 0 || width <= 0)
    return std::nullopt;
  const SDL_Rect frameRect{0, 0, frameWidth, frameHeight};
  SDL_Rect shown = frameRect, inside;
  // An empty area fails the intersection and one reaching outside differs from its clipped copy,
  // so both leave the whole frame chosen.
  if (SDL_IntersectRect(&area, &frameRect, &inside) && SDL_RectEquals(&area, &inside)) shown = area;
  // A 1080x1920 area at width 270 gives 1920 * 270 / 1080 = 480; very flat areas would round to 0,
  // hence the minimum of 1.
  const int height = std::max(1, shown.h * width / shown.w);
  Surface frame(SDL_CreateRGBSurfaceWithFormat(0, shown.w, shown.h, 24, SDL_PIXELFORMAT_RGB24));
  Surface small(SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24));
  bool ok = frame && small &&
            SDL_RenderReadPixels(renderer, &shown, SDL_PIXELFORMAT_RGB24, frame->pixels,
                                 frame->pitch) == 0 &&
            SDL_BlitScaled(frame.get(), nullptr, small.get(), nullptr) == 0;
  // PNG never grows a picture by more than a little per row beyond its raw bytes.
  std::string png(static_cast<std::size_t>(small ? small->pitch * height : 0) + 64 * height + 4096,
                  '\0');
  if (ok) {
    SDL_RWops* out = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    // The 0 keeps the stream open, because its position afterwards is the PNG's length.
    ok = out && IMG_SavePNG_RW(small.get(), out, 0) == 0;
    if (out) {
      const Sint64 written = SDL_RWtell(out);
      SDL_RWclose(out);
      ok = ok && written > 0;
      if (ok) png.resize(static_cast<std::size_t>(written));
    }
  }
  if (!ok) {
    logError(std::string("cannot take a picture of the screen: ") + SDL_GetError());
    return std::nullopt;
  }
  return png;
}

}  // namespace plat
