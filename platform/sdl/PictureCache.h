#pragma once
// Pictures by resource name as textures at the size they are drawn: PNG and JPG decoded once and
// scaled smoothly, SVG rasterised at that size. A missing or broken picture logs once and draws
// nothing. Textures no draw used for a while are freed. Main thread only.

#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "platform/Resources.h"

namespace plat {

class PictureCache {
 public:
  PictureCache(SDL_Renderer* renderer, const Resources& resources)
      : renderer_(renderer), resources_(resources) {}
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  struct Drawable {
    SDL_Texture* texture = nullptr;
    bool opaque = false;  ///< Every pixel fully opaque: it may be copied without blending.
  };
  /// The picture at `width` × `height` pixels; no texture when it is missing.
  Drawable get(const std::string& name, int width, int height);
  /// The picture's own size in pixels, or nothing when it is missing.
  std::optional<std::pair<int, int>> naturalSize(const std::string& name);
  /// Ends one draw: textures unused for many draws are freed.
  void endDraw();

 private:
  struct Source {
    std::string bytes;       ///< SVG text, kept to rasterise at new sizes.
    SDL_Surface* decoded = nullptr;  ///< Raster pictures, ARGB8888.
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;
  };
  struct Entry {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    std::uint64_t lastUsed = 0;
    size_t bytes = 0;
  };
  Source* source(const std::string& name);
  SDL_Surface* rasterise(const Source& source, int width, int height);

  SDL_Renderer* renderer_;
  const Resources& resources_;
  std::map<std::string, std::unique_ptr<Source>, std::less<>> sources_;
  std::set<std::string, std::less<>> missing_;
  std::map<std::tuple<std::string, int, int>, Entry> entries_;
  std::uint64_t draws_ = 0;
  size_t bytes_ = 0;
};

}  // namespace plat
