#pragma once
// Pictures by resource name as textures at the size they are drawn: PNG and JPG decoded once and
// scaled smoothly, SVG rasterised at that size. An SVG drawn larger than a texture may be can
// also be had in parts (tiles), each rasterised from its own region of the art, so a zoomed tall
// picture stays sharp. A missing or broken picture logs once and draws nothing. Textures no draw
// used for a while are freed. Main thread only.

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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
  struct Request {
    const std::string* name;
    int width, height;
  };
  /// Rasterises side by side, on worker threads, the pictures a draw will ask for that have no
  /// texture yet at their size (a new scene's backgrounds and faces).
  void prefetch(const std::vector<Request>& requests);
  /// The picture at `width` × `height` pixels; no texture when it is missing.
  Drawable get(const std::string& name, int width, int height);
  /// The picture's own size in pixels, or nothing when it is missing.
  std::optional<std::pair<int, int>> naturalSize(const std::string& name);
  /// Whether a draw of `width` × `height` would come from a reduced texture while the picture is
  /// vector art whose parts can be rasterised on their own (`tile`).
  bool wantsTiles(const std::string& name, int width, int height);
  /// The part `part` (pixels from the upper left) of the picture drawn at `width` × `height`.
  Drawable tile(const std::string& name, int width, int height, const SDL_Rect& part);
  /// Rasterises side by side, on worker threads, the parts a draw will ask for.
  void prefetchTiles(const std::string& name, int width, int height,
                     const std::vector<SDL_Rect>& parts);
  /// Starts one draw; `moving` says more frames follow at once (tweens run, a finger is down),
  /// so a size that changes from draw to draw may scale the texture of the last draw instead of
  /// rasterising every step.
  void beginDraw(bool moving) { mayApproximate_ = moving; }
  /// Ends one draw: textures unused for many draws are freed.
  void endDraw();
  /// Whether a texture of another size stood in since the last call; the caller draws again so
  /// that the exact size replaces it once the size settles.
  bool takeApproximated() { return std::exchange(approximated_, false); }
  std::size_t textureCount() const { return entries_.size(); }

 private:
  struct Source {
    std::string file;
    std::string bytes;  ///< SVG text, kept to rasterise at new sizes.
    bool svg = false;
    /// SVG: where the root element's start tag lies in `bytes`, the tag without its size
    /// attributes, and the art's view box (x, y, width, height); no view box when unreadable.
    std::size_t tagBegin = 0, tagEnd = 0;
    std::string bareTag;
    std::optional<std::array<double, 4>> viewBox;
    bool broken = false;             ///< It could not be decoded (logged once).
    SDL_Surface* decoded = nullptr;  ///< At its own size, ARGB8888 (SVG: once a sprite needs it).
    std::uint64_t lastUsed = 0;
    std::vector<std::pair<int, int>> sizesBefore,
        sizesNow;                             ///< Asked for in the last draw, this one.
    std::uint64_t lastDraw = UINT64_MAX - 1;  ///< The last draw that drew it, and at what size.
    std::pair<int, int> lastSize;
  };
  struct Entry {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    std::uint64_t lastUsed = 0;
    size_t bytes = 0;
  };
  using EntryKey = std::tuple<std::string, int, int>;
  using Entries = std::map<EntryKey, Entry>;
  Source* source(const std::string& name);
  /// Safe on any thread: reads only `source`.
  static SDL_Surface* rasterise(const Source& source, int width, int height);
  /// Safe on any thread: the region of `source`'s art under `part` of a `width` × `height` draw.
  static SDL_Surface* rasteriseTile(const Source& source, int width, int height,
                                    const SDL_Rect& part);
  static EntryKey tileKey(const std::string& name, int width, int height, const SDL_Rect& part);
  static std::pair<int, int> textureSize(int width, int height);
  Entries::iterator standIn(const Source& source, const std::string& name,
                            std::pair<int, int> size);
  Entries::iterator addEntry(Source& source, EntryKey key, SDL_Surface* surface);
  void fail(Source& source);

  SDL_Renderer* renderer_;
  const Resources& resources_;
  std::map<std::string, std::unique_ptr<Source>, std::less<>> sources_;
  std::set<std::string, std::less<>> missing_;
  Entries entries_;
  std::uint64_t draws_ = 0;
  size_t bytes_ = 0;
  bool mayApproximate_ = false;
  bool approximated_ = false;
};

}  // namespace plat
