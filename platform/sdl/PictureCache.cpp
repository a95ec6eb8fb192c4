#include "platform/sdl/PictureCache.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace plat {
namespace {

constexpr int kLargestSide = 4096;           // Bigger draws scale a smaller texture up.
constexpr std::uint64_t kIdleDraws = 120;    // Draws a texture may go unused before it is freed.
constexpr size_t kTextureBudget = 48u << 20;  // Over this, textures not drawn last time go.

bool endsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

SDL_Surface* toArgb(SDL_Surface* surface) {
  if (!surface || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  return converted;
}

bool allOpaque(const SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xff) return false;
  }
  return true;
}

SDL_Surface* loadSvg(const std::string& bytes, int width, int height) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  return toArgb(IMG_LoadSizedSVG_RW(rw, width, height));
}

}  // namespace

PictureCache::~PictureCache() {
  for (auto& [key, entry] : entries_) SDL_DestroyTexture(entry.texture);
  for (auto& [name, source] : sources_) SDL_FreeSurface(source->decoded);
}

PictureCache::Source* PictureCache::source(const std::string& name) {
  if (auto found = sources_.find(name); found != sources_.end()) {
    found->second->lastUsed = draws_;
    return found->second.get();
  }
  if (missing_.count(name)) return nullptr;
  auto file = resources_.resolve(name, ResourceKind::Picture);
  auto bytes = resources_.load(name, ResourceKind::Picture);
  auto source = std::make_unique<Source>();
  if (file && bytes) {
    if (endsWith(*file, ".svg")) {
      source->bytes = std::move(*bytes);
      source->svg = true;
      source->decoded = loadSvg(source->bytes, 0, 0);
    } else {
      SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
      source->decoded = toArgb(IMG_Load_RW(rw, 1));
    }
  }
  if (!source->decoded) {
    missing_.insert(name);
    logError(file ? "picture " + *file + " cannot be decoded: " + IMG_GetError()
                  : "picture not found: " + name);
    return nullptr;
  }
  source->width = source->decoded->w;
  source->height = source->decoded->h;
  source->lastUsed = draws_;
  return sources_.emplace(name, std::move(source)).first->second.get();
}

std::optional<std::pair<int, int>> PictureCache::naturalSize(const std::string& name) {
  const Source* s = source(name);
  if (!s) return std::nullopt;
  return std::make_pair(s->width, s->height);
}

SDL_Surface* PictureCache::rasterise(const Source& source, int width, int height) {
  if (source.width == width && source.height == height) return SDL_DuplicateSurface(source.decoded);
  SDL_Surface* from = source.decoded;
  if (source.svg) {
    // Vector art is drawn afresh, keeping its shape at the larger of the two scales; only a
    // stretched rect then needs the smooth scaling below.
    double scale = std::max(static_cast<double>(width) / source.width,
                            static_cast<double>(height) / source.height);
    from = loadSvg(source.bytes, std::max(1, static_cast<int>(std::lround(source.width * scale))),
                   std::max(1, static_cast<int>(std::lround(source.height * scale))));
    if (!from || (from->w == width && from->h == height)) return from;
  }
  SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (scaled && SDL_SoftStretchLinear(from, nullptr, scaled, nullptr) != 0) {
    SDL_FreeSurface(scaled);
    scaled = nullptr;
  }
  if (from != source.decoded) SDL_FreeSurface(from);
  return scaled;
}

PictureCache::Drawable PictureCache::get(const std::string& name, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  Source* s = source(name);
  if (!s) return {};
  if (width > kLargestSide || height > kLargestSide) {
    float shrink = static_cast<float>(kLargestSide) / static_cast<float>(std::max(width, height));
    width = std::max(1, static_cast<int>(width * shrink));
    height = std::max(1, static_cast<int>(height * shrink));
  }
  const std::pair size{width, height};
  if (std::find(s->sizesNow.begin(), s->sizesNow.end(), size) == s->sizesNow.end())
    s->sizesNow.push_back(size);
  auto key = std::make_tuple(name, width, height);
  auto found = entries_.find(key);
  // A size that changes from draw to draw (a zoom, a scale tween) scales the texture of the last
  // draw instead of rasterising every step; the exact one follows once the size holds still.
  bool resizing = found == entries_.end() && mayApproximate_ && s->lastDraw + 1 == draws_ &&
                  std::find(s->sizesBefore.begin(), s->sizesBefore.end(), size) == s->sizesBefore.end();
  if (resizing) {
    auto previous = entries_.find(std::make_tuple(name, s->lastSize.first, s->lastSize.second));
    if (previous != entries_.end()) {
      found = previous;
      approximated_ = true;
    }
  }
  if (found == entries_.end()) {
    Entry entry;
    if (SDL_Surface* surface = rasterise(*s, width, height)) {
      entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
      entry.opaque = allOpaque(surface);
      SDL_FreeSurface(surface);
    }
    if (!entry.texture) return {};
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
    entry.bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    bytes_ += entry.bytes;
    found = entries_.emplace(std::move(key), entry).first;
  }
  found->second.lastUsed = draws_;
  s->lastDraw = draws_;
  s->lastSize = {std::get<1>(found->first), std::get<2>(found->first)};
  return {found->second.texture, found->second.opaque};
}

void PictureCache::endDraw() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    const Entry& e = it->second;
    bool stale = e.lastUsed + kIdleDraws < draws_ || (bytes_ > kTextureBudget && e.lastUsed < draws_);
    if (stale) {
      SDL_DestroyTexture(e.texture);
      bytes_ -= e.bytes;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  // Decoded pictures go too once nothing has drawn them for a while; they decode again on use.
  for (auto it = sources_.begin(); it != sources_.end();) {
    it->second->sizesBefore = std::move(it->second->sizesNow);
    it->second->sizesNow.clear();
    if (it->second->lastUsed + kIdleDraws < draws_) {
      SDL_FreeSurface(it->second->decoded);
      it = sources_.erase(it);
    } else {
      ++it;
    }
  }
  ++draws_;
}

}  // namespace plat
