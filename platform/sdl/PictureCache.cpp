#include "platform/sdl/PictureCache.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <regex>

#include "platform/Log.h"

namespace plat {
namespace {

#ifdef __EMSCRIPTEN__
// A page without threads decodes each picture when it is needed, on its one thread.
constexpr std::launch kDecodeLaunch = std::launch::deferred;
#else
constexpr std::launch kDecodeLaunch = std::launch::async;
#endif
constexpr int kLargestSide = 4096;            // Bigger draws scale a smaller texture up.
constexpr std::uint64_t kIdleDraws = 120;     // Draws a texture may go unused before it is freed.
constexpr size_t kTextureBudget = 48u << 20;  // Over this, textures not drawn last time go.

bool endsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

SDL_Surface* toArgb(SDL_Surface* surface) {
  if (!surface || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  return converted;
}

bool allOpaque(const SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xff) return false;
  }
  return true;
}

SDL_Surface* loadSvg(const std::string& bytes, int width, int height) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);  // Leaves the stream open.
  SDL_RWclose(rw);
  return toArgb(surface);
}

// The size attributes of an SVG root element, which a tile replaces by its own.
const std::regex& sizeAttribute() {
  static const std::regex pattern(
      R"re(\s(width|height|viewBox|preserveAspectRatio)\s*=\s*("[^"]*"|'[^']*'))re");
  return pattern;
}

// Up to four numbers separated by blanks or commas; nothing unless there are exactly `count`.
std::optional<std::array<double, 4>> numbers(const std::string& text, int count) {
  std::array<double, 4> values{};
  const char* at = text.c_str();
  for (int i = 0; i < count; ++i) {
    while (*at == ' ' || *at == ',' || *at == '\t' || *at == '\n' || *at == '\r') ++at;
    char* end = nullptr;
    values[i] = std::strtod(at, &end);
    if (end == at || !std::isfinite(values[i])) return std::nullopt;
    at = end;
    if (count == 1 && std::string_view(at) == "px") at += 2;
  }
  while (*at == ' ' || *at == '\t') ++at;
  if (*at) return std::nullopt;
  return values;
}

// Finds the root element's start tag and the art's view box (from "viewBox", else from "width"
// and "height"); a text it cannot read keeps no view box and is only ever drawn whole.
void readFrame(std::string_view bytes, std::size_t& tagBegin, std::size_t& tagEnd,
               std::string& bareTag, std::optional<std::array<double, 4>>& viewBox) {
  const std::size_t begin = bytes.find("<svg");
  const std::size_t end = begin == std::string_view::npos ? begin : bytes.find('>', begin);
  if (end == std::string_view::npos || bytes[end - 1] == '/') return;
  const std::string tag(bytes.substr(begin, end - begin));
  std::map<std::string, std::string> values;
  for (auto it = std::sregex_iterator(tag.begin(), tag.end(), sizeAttribute());
       it != std::sregex_iterator(); ++it) {
    const std::string quoted = (*it)[2];
    values[(*it)[1]] = quoted.substr(1, quoted.size() - 2);
  }
  std::optional<std::array<double, 4>> box;
  if (values.count("viewBox")) {
    box = numbers(values["viewBox"], 4);
  } else if (values.count("width") && values.count("height")) {
    auto w = numbers(values["width"], 1), h = numbers(values["height"], 1);
    if (w && h) box = std::array<double, 4>{0, 0, (*w)[0], (*h)[0]};
  }
  if (!box || !((*box)[2] > 0) || !((*box)[3] > 0)) return;
  tagBegin = begin;
  tagEnd = end + 1;
  bareTag = std::regex_replace(tag, sizeAttribute(), "");
  viewBox = box;
}

// A new surface of `width` × `height` with `from` stretched smoothly over it (nullptr on failure).
SDL_Surface* stretched(SDL_Surface* from, int width, int height) {
  SDL_Surface* scaled =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (scaled && SDL_SoftStretchLinear(from, nullptr, scaled, nullptr) != 0) {
    SDL_FreeSurface(scaled);
    scaled = nullptr;
  }
  return scaled;
}

// `from` itself when it is `width` × `height`, else a stretched copy in its place.
SDL_Surface* exactly(SDL_Surface* from, int width, int height) {
  if (!from || (from->w == width && from->h == height)) return from;
  SDL_Surface* scaled = stretched(from, width, height);
  SDL_FreeSurface(from);
  return scaled;
}

}  // namespace

PictureCache::~PictureCache() {
  for (auto& [key, entry] : entries_) SDL_DestroyTexture(entry.texture);
  for (auto& [name, source] : sources_) SDL_FreeSurface(source->decoded);
}

PictureCache::Source* PictureCache::source(const std::string& name) {
  if (auto found = sources_.find(name); found != sources_.end()) {
    found->second->lastUsed = draws_;
    return found->second->broken ? nullptr : found->second.get();
  }
  if (missing_.count(name)) return nullptr;
  auto file = resources_.resolve(name, ResourceKind::Picture);
  auto bytes = resources_.load(name, ResourceKind::Picture);
  if (!file || !bytes) {
    missing_.insert(name);
    // The scenario reports a picture its line names with the file and line, in runs that draw
    // and runs that do not alike; here it is only a diagnostic, so both write the same log.
    logDiagnostic("picture not found: " + name);
    return nullptr;
  }
  auto source = std::make_unique<Source>();
  source->file = *file;
  source->lastUsed = draws_;
  if (endsWith(*file, ".svg")) {
    // Rasterised only at the sizes it is drawn at, the first time it is drawn.
    source->bytes = std::move(*bytes);
    source->svg = true;
    readFrame(source->bytes, source->tagBegin, source->tagEnd, source->bareTag, source->viewBox);
  } else {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    source->decoded = toArgb(IMG_Load_RW(rw, 1));
    if (!source->decoded) fail(*source);
  }
  Source* s = sources_.emplace(name, std::move(source)).first->second.get();
  return s->broken ? nullptr : s;
}

void PictureCache::fail(Source& source) {
  source.broken = true;
  logError("picture " + source.file + " cannot be decoded: " + IMG_GetError());
}

std::optional<std::pair<int, int>> PictureCache::naturalSize(const std::string& name) {
  Source* s = source(name);
  if (!s) return std::nullopt;
  if (!s->decoded) {
    s->decoded = loadSvg(s->bytes, 0, 0);
    if (!s->decoded) {
      fail(*s);
      return std::nullopt;
    }
  }
  return std::make_pair(s->decoded->w, s->decoded->h);
}

SDL_Surface* PictureCache::rasterise(const Source& source, int width, int height) {
  const SDL_Surface* own = source.decoded;
  if (own && own->w == width && own->h == height) return SDL_DuplicateSurface(source.decoded);
  SDL_Surface* from = source.decoded;
  if (source.svg) {
    // Vector art is drawn afresh. It keeps its shape inside the size asked for; a rect of another
    // shape gets it drawn at the larger of the two scales and then stretched smoothly.
    from = loadSvg(source.bytes, width, height);
    if (!from || (from->w == width && from->h == height)) return from;
    bool rounding = std::abs(from->w - width) <= 1 && std::abs(from->h - height) <= 1;
    double scale =
        std::max(static_cast<double>(width) / from->w, static_cast<double>(height) / from->h);
    int coverWidth = std::max(1, static_cast<int>(std::lround(from->w * scale)));
    int coverHeight = std::max(1, static_cast<int>(std::lround(from->h * scale)));
    if (!rounding) {
      SDL_FreeSurface(from);
      from = loadSvg(source.bytes, coverWidth, coverHeight);
      if (!from || (from->w == width && from->h == height)) return from;
    }
  }
  SDL_Surface* scaled = stretched(from, width, height);
  if (from != source.decoded) SDL_FreeSurface(from);
  return scaled;
}

std::pair<int, int> PictureCache::textureSize(int width, int height) {
  if (width > kLargestSide || height > kLargestSide) {
    float shrink = static_cast<float>(kLargestSide) / static_cast<float>(std::max(width, height));
    width = std::max(1, static_cast<int>(width * shrink));
    height = std::max(1, static_cast<int>(height * shrink));
  }
  return {width, height};
}

// A size that changes from draw to draw (a zoom, a scale tween) scales the texture of the last
// draw instead of rasterising every step; the exact one follows once the size holds still.
PictureCache::Entries::iterator PictureCache::standIn(const Source& s, const std::string& name,
                                                      std::pair<int, int> size) {
  // Drawn in the last draw, or already in this one (a picture is asked for again to see whether
  // it hides what lies under it).
  bool resizing =
      mayApproximate_ && (s.lastDraw == draws_ || s.lastDraw + 1 == draws_) &&
      std::find(s.sizesBefore.begin(), s.sizesBefore.end(), size) == s.sizesBefore.end();
  return resizing ? entries_.find(std::make_tuple(name, s.lastSize.first, s.lastSize.second))
                  : entries_.end();
}

PictureCache::Entries::iterator PictureCache::addEntry(Source& s, EntryKey key,
                                                       SDL_Surface* surface) {
  if (!surface) {
    fail(s);
    return entries_.end();
  }
  Entry entry;
  entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  entry.opaque = allOpaque(surface);
  SDL_FreeSurface(surface);
  if (!entry.texture) return entries_.end();
  SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
  entry.bytes = static_cast<size_t>(std::get<1>(key)) * static_cast<size_t>(std::get<2>(key)) * 4;
  bytes_ += entry.bytes;
  return entries_.emplace(std::move(key), entry).first;
}

void PictureCache::prefetch(const std::vector<Request>& requests) {
  struct Job {
    Source* source;
    EntryKey key;
    std::future<SDL_Surface*> surface;
  };
  std::vector<Job> jobs;
  for (const Request& r : requests) {
    if (r.width <= 0 || r.height <= 0) continue;
    Source* s = source(*r.name);
    auto size = textureSize(r.width, r.height);
    EntryKey key{*r.name, size.first, size.second};
    if (!s || entries_.count(key) || standIn(*s, *r.name, size) != entries_.end()) continue;
    if (std::none_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.key == key; }))
      jobs.push_back({s, std::move(key), {}});
  }
  if (jobs.size() < 2) return;  // One picture is drawn where it is needed.
  // Decoding reads only the source; textures are made back on this thread.
  for (size_t i = 1; i < jobs.size(); ++i) {
    const Source* s = jobs[i].source;
    int w = std::get<1>(jobs[i].key), h = std::get<2>(jobs[i].key);
    jobs[i].surface = std::async(kDecodeLaunch, [s, w, h] { return rasterise(*s, w, h); });
  }
  addEntry(*jobs[0].source, jobs[0].key,
           rasterise(*jobs[0].source, std::get<1>(jobs[0].key), std::get<2>(jobs[0].key)));
  for (size_t i = 1; i < jobs.size(); ++i)
    addEntry(*jobs[i].source, jobs[i].key, jobs[i].surface.get());
}

PictureCache::Drawable PictureCache::get(const std::string& name, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  Source* s = source(name);
  if (!s) return {};
  const auto size = textureSize(width, height);
  if (std::find(s->sizesNow.begin(), s->sizesNow.end(), size) == s->sizesNow.end())
    s->sizesNow.push_back(size);
  EntryKey key{name, size.first, size.second};
  auto found = entries_.find(key);
  if (found == entries_.end()) {
    found = standIn(*s, name, size);
    if (found != entries_.end()) approximated_ = true;
  }
  if (found == entries_.end())
    found = addEntry(*s, std::move(key), rasterise(*s, size.first, size.second));
  if (found == entries_.end()) return {};
  found->second.lastUsed = draws_;
  s->lastDraw = draws_;
  s->lastSize = {std::get<1>(found->first), std::get<2>(found->first)};
  return {found->second.texture, found->second.opaque};
}

bool PictureCache::wantsTiles(const std::string& name, int width, int height) {
  if (width <= kLargestSide && height <= kLargestSide) return false;
  const Source* s = source(name);
  return s && s->svg && s->viewBox;
}

PictureCache::EntryKey PictureCache::tileKey(const std::string& name, int width, int height,
                                             const SDL_Rect& part) {
  // No resource name holds a line feed, so a tile's key never meets a whole picture's.
  return {name + "\n" + std::to_string(width) + "x" + std::to_string(height) + "@" +
              std::to_string(part.x) + "," + std::to_string(part.y),
          part.w, part.h};
}

SDL_Surface* PictureCache::rasteriseTile(const Source& source, int width, int height,
                                         const SDL_Rect& part) {
  // The art under the part becomes the whole view box of a picture the part's size.
  const auto& [x, y, w, h] = *source.viewBox;
  const double kx = w / width, ky = h / height;
  char size[256];
  std::snprintf(size, sizeof size,
                " width=\"%d\" height=\"%d\" viewBox=\"%.6f %.6f %.6f %.6f\" "
                "preserveAspectRatio=\"none\">",
                part.w, part.h, x + part.x * kx, y + part.y * ky, part.w * kx, part.h * ky);
  const std::string text = source.bytes.substr(0, source.tagBegin) + source.bareTag + size +
                           source.bytes.substr(source.tagEnd);
  return exactly(loadSvg(text, part.w, part.h), part.w, part.h);
}

PictureCache::Drawable PictureCache::tile(const std::string& name, int width, int height,
                                          const SDL_Rect& part) {
  Source* s = source(name);
  if (!s || !s->viewBox || part.w <= 0 || part.h <= 0) return {};
  EntryKey key = tileKey(name, width, height, part);
  auto found = entries_.find(key);
  if (found == entries_.end())
    found = addEntry(*s, std::move(key), rasteriseTile(*s, width, height, part));
  if (found == entries_.end()) return {};
  found->second.lastUsed = draws_;
  return {found->second.texture, found->second.opaque};
}

void PictureCache::prefetchTiles(const std::string& name, int width, int height,
                                 const std::vector<SDL_Rect>& parts) {
  Source* s = source(name);
  if (!s || !s->viewBox) return;
  std::vector<std::pair<EntryKey, std::future<SDL_Surface*>>> jobs;
  for (const SDL_Rect& part : parts) {
    EntryKey key = tileKey(name, width, height, part);
    if (part.w <= 0 || part.h <= 0 || entries_.count(key)) continue;
    const Source* from = s;
    jobs.emplace_back(std::move(key), std::async(kDecodeLaunch, [from, width, height, part] {
                        return rasteriseTile(*from, width, height, part);
                      }));
  }
  for (auto& [key, surface] : jobs) addEntry(*s, std::move(key), surface.get());
}

void PictureCache::endDraw() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    const Entry& e = it->second;
    bool stale =
        e.lastUsed + kIdleDraws < draws_ || (bytes_ > kTextureBudget && e.lastUsed < draws_);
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
