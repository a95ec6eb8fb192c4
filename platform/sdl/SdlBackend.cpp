#include "platform/sdl/SdlBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/ParticleField.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/TextPainter.h"

namespace plat {
namespace {

// Both the offscreen surface and an X11 window surface use this layout, so that blending runs
// through the same code and gives the same pixels.
constexpr Uint32 kScreenFormat = SDL_PIXELFORMAT_RGB888;
constexpr int kDotSize = 32;

Uint8 toByte(float channel) {
  return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// SDL and its font library stay started while a backend lives.
struct SdlLibraries {
  bool video = false;
  bool ttf = false;
  SdlLibraries(bool wantVideo) {
    ttf = TTF_Init() == 0;
    if (!ttf) logError(std::string("SDL_ttf could not start: ") + TTF_GetError());
    if (wantVideo) {
      video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
      std::string_view driver = video ? SDL_GetCurrentVideoDriver() : "";
      // Drivers without a screen give nothing a person sees: draw offscreen instead.
      if (video && (driver == "dummy" || driver == "offscreen" || SDL_GetNumVideoDisplays() < 1)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video = false;
      }
    }
  }
  ~SdlLibraries() {
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (ttf) TTF_Quit();
  }
};

// A soft round dot, white, for particles that name no picture.
SDL_Texture* makeDot(SDL_Renderer* renderer) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kDotSize, kDotSize, 32, SDL_PIXELFORMAT_ARGB8888);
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

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(const BackendOptions& options)
      : options_(options), libraries_(!options.headless), painter_(fonts_) {}

  ~SdlBackend() override {
    texts_.reset();
    pictures_.reset();
    if (dot_) SDL_DestroyTexture(dot_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (offscreen_) SDL_FreeSurface(offscreen_);
  }

  bool open() {
    if (libraries_.video) openWindow();
    if (!renderer_) {
      if (!options_.headless) logDiagnostic("no display: drawing offscreen");
      offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, options_.screenWidth, options_.screenHeight, 32,
                                                  kScreenFormat);
      if (offscreen_) renderer_ = SDL_CreateSoftwareRenderer(offscreen_);
    }
    if (!renderer_) {
      logError(std::string("cannot create the renderer: ") + SDL_GetError());
      return false;
    }
    texts_ = std::make_unique<TextCache>(renderer_, painter_);
    dot_ = makeDot(renderer_);
    return true;
  }

  bool pollInput(InputSnapshot& input) override {
    auto [width, height] = outputSize();
    events_.beginFrame(width, height);
    if (window_) {
      int windowWidth = 0, windowHeight = 0;
      SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
      float pixelScale = windowWidth > 0 ? static_cast<float>(width) / windowWidth : 1.0f;
      SDL_Event e;
      while (SDL_PollEvent(&e)) events_.apply(e, pixelScale);
      if (events_.takeRedraw()) lastSignature_.reset();
    }
    input = events_.snapshot();
    input.platform = options_.platform;
    return !events_.quitRequested();
  }

  bool render(const World& world) override {
    if (!events_.focused()) return false;  // Minimised: nothing to see.
    bindResources(world);
    auto [width, height] = outputSize();
    buildDrawList(world, width, height, particles_, sizer_, list_);
    std::uint64_t signature = list_.signature();
    if (lastSignature_ == signature) return false;
    lastSignature_ = signature;
    const InputSnapshot& input = world.input();
    pictures_->beginDraw(!world.idle() || input.pointerHeld || !input.touches.empty());
    draw();
    return true;
  }

  bool screenshot(const World& world, const std::string& pngPath) override {
    render(world);
    auto [width, height] = outputSize();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    bool ok = shot &&
              SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0 &&
              IMG_SavePNG(shot, pngPath.c_str()) == 0;
    if (!ok) logError("cannot write the screenshot " + pngPath + ": " + SDL_GetError());
    SDL_FreeSurface(shot);
    return ok;
  }

  void waitForEvents(float seconds) override {
    if (!window_ || !(seconds > 0)) return;
    double ms = std::ceil(static_cast<double>(seconds) * 1000.0);
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(ms, static_cast<double>(INT_MAX))));
  }

  bool focused() const override { return events_.focused(); }

 private:
  void openWindow() {
    int width = options_.screenWidth, height = options_.screenHeight;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      // Keep the portrait shape; leave room for a title bar.
      double fit = std::min({1.0, static_cast<double>(usable.w) / width,
                             static_cast<double>(usable.h - 48) / height});
      if (fit > 0) {
        width = static_cast<int>(width * fit);
        height = static_cast<int>(height * fit);
      }
    }
    // The window's pixels go to the screen as they are (X11 shared memory) rather than through an
    // OpenGL texture, which would load a GL driver for nothing: it costs tens of megabytes.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height, SDL_WINDOW_RESIZABLE);
    // The software renderer in a window draws exactly what it draws offscreen.
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      logError(std::string("cannot open a window: ") + SDL_GetError());
      if (window_) SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
  }

  std::pair<int, int> outputSize() const {
    int width = options_.screenWidth, height = options_.screenHeight;
    if (window_) SDL_GetRendererOutputSize(renderer_, &width, &height);
    return {width, height};
  }

  // Pictures come from the world's resources; a different world gets a fresh cache.
  void bindResources(const World& world) {
    const Resources& resources = const_cast<World&>(world).resources();
    if (pictures_ && boundResources_ == &resources) return;
    pictures_ = std::make_unique<PictureCache>(renderer_, resources);
    boundResources_ = &resources;
    sizer_ = [this](const std::string& name) { return pictures_->naturalSize(name); };
    lastSignature_.reset();
  }

  void draw() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect clip{list_.clipX, list_.clipY, list_.clipWidth, list_.clipHeight};
    if (clip.w > 0 && clip.h > 0) {
      SDL_RenderSetClipRect(renderer_, &clip);
      for (const DrawItem& item : list_.items) drawItem(item);
    }
    SDL_RenderPresent(renderer_);
    if (pictures_->takeApproximated()) lastSignature_.reset();
    pictures_->endDraw();
    texts_->sweep();
  }

  void drawItem(const DrawItem& item) {
    SDL_Rect dst{item.x, item.y, item.width, item.height};
    if (dst.w <= 0 || dst.h <= 0) return;
    const Color& c = item.color;
    switch (item.kind) {
      case DrawKind::Fill:
        SDL_SetRenderDrawBlendMode(renderer_, c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
        SDL_RenderFillRect(renderer_, &dst);
        break;
      case DrawKind::Picture: {
        auto picture = pictures_->get(*item.picture, dst.w, dst.h);
        if (picture.texture)
          copy(picture.texture, dst, c, item.flipX, item.flipY, picture.opaque && c.a >= 1);
        break;
      }
      case DrawKind::Dot:
        if (dot_) copy(dot_, dst, c, false, false, false);
        break;
      case DrawKind::Text: {
        auto text = texts_->get(*item.object, *item.text, dst, item.fontScale);
        if (text.texture) copy(text.texture, text.rect, Color{}, false, false, false);
        break;
      }
    }
  }

  void copy(SDL_Texture* texture, const SDL_Rect& dst, const Color& tint, bool flipX, bool flipY,
            bool opaque) {
    SDL_SetTextureColorMod(texture, toByte(tint.r), toByte(tint.g), toByte(tint.b));
    SDL_SetTextureAlphaMod(texture, toByte(tint.a));
    SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (flip)
      SDL_RenderCopyEx(renderer_, texture, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    else
      SDL_RenderCopy(renderer_, texture, nullptr, &dst);
  }

  BackendOptions options_;
  SdlLibraries libraries_;
  FontSet fonts_;
  TextPainter painter_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* offscreen_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* dot_ = nullptr;
  std::unique_ptr<PictureCache> pictures_;
  std::unique_ptr<TextCache> texts_;
  const Resources* boundResources_ = nullptr;
  PictureSizer sizer_;
  ParticleField particles_;
  SdlInput events_;
  DrawList list_;
  std::optional<std::uint64_t> lastSignature_;
};

}  // namespace

std::unique_ptr<Backend> createSdlBackend(const BackendOptions& options) {
  auto backend = std::make_unique<SdlBackend>(options);
  if (!backend->open()) return nullptr;
  return backend;
}

}  // namespace plat
