#include "platform/sdl/SdlBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/Log.h"
#include "platform/Sleeper.h"
#include "platform/World.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/FrameDrawer.h"
#include "platform/sdl/ParticleField.h"
#include "platform/sdl/ScreenPicture.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/TextPainter.h"

namespace plat {
namespace {

// Both the offscreen surface and an X11 window surface use this layout, so that blending runs
// through the same code and gives the same pixels.
constexpr Uint32 kScreenFormat = SDL_PIXELFORMAT_RGB888;

// Why no display can be used, or nothing when the environment names one. On X11 and Wayland
// systems a display comes from DISPLAY or WAYLAND_DISPLAY, and SDL is pointed at the one that is
// named: a probe of the other prints its own complaint to stderr, and a failed probe of both
// ends in SDL's screenless drivers. SDL_VIDEODRIVER leaves the choice to SDL.
std::optional<std::string> missingDisplay() {
#if defined(__unix__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  if (set("SDL_VIDEODRIVER")) return std::nullopt;
  const bool x11 = set("DISPLAY"), wayland = set("WAYLAND_DISPLAY");
  if (!x11 && !wayland) return "DISPLAY and WAYLAND_DISPLAY are unset";
  if (x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
#endif
  return std::nullopt;
}

// Without a session bus (as under a bare X server), the D-Bus library SDL starts
// would fork and search PATH for a bus launcher. Pointing it at an address that fails at once
// gives the same outcome (no bus) without the search. A bus named in the environment or at the
// usual per-user path is left alone.
void skipBusLaunchWithoutBus() {
#if defined(__unix__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  if (runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error))
    return;
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kamishibai-no-session-bus", 0);
#endif
}

// The player reads no typed text, yet SDL's X11 video start opens an input method, which parses
// the locale's table of compose sequences (thousands of lines, about half of the video start). An
// empty table gives the same keys and events. A table named in the environment is left alone.
void skipComposeTable() {
#if defined(__unix__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
  setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
}

// SDL and its font library stay started while a backend lives.
struct SdlLibraries {
  bool video = false;
  bool ttf = false;
  std::string noVideo;  ///< Why the video subsystem is not running, when it was wanted.
  explicit SdlLibraries(bool wantVideo) {
    skipBusLaunchWithoutBus();  // SDL looks for the bus as the font library starts it
    ttf = TTF_Init() == 0;
    if (!ttf) logError(std::string("SDL_ttf could not start: ") + TTF_GetError());
    if (!wantVideo) return;
    if (auto missing = missingDisplay()) {
      noVideo = *missing;
      return;
    }
    skipComposeTable();
    video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    std::string_view driver = video ? SDL_GetCurrentVideoDriver() : "";
    if (!video) noVideo = SDL_GetError();
    // Drivers without a screen give nothing a person sees.
    else if (driver == "dummy" || driver == "offscreen" || SDL_GetNumVideoDisplays() < 1)
      noVideo = "the video driver \"" + std::string(driver) + "\" has no screen";
    if (!noVideo.empty() && video) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      video = false;
    }
  }
  ~SdlLibraries() {
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (ttf) TTF_Quit();
  }
};

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(const BackendOptions& options)
      : options_(options), libraries_(!options.headless), painter_(fonts_) {}

  ~SdlBackend() override {
    drawer_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (offscreen_) SDL_FreeSurface(offscreen_);
  }

  /// False with the reason in `error` when there is no renderer, or no window where one was
  /// asked for.
  bool open(std::string& error) {
    if (!options_.headless) {
      if (!libraries_.video) {
        error = "no display to open a window on (" + libraries_.noVideo +
                "); use --headless to play without one";
        return false;
      }
      return openWindow(error);
    }
    offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, options_.screenWidth, options_.screenHeight, 32,
                                                kScreenFormat);
    if (offscreen_) renderer_ = SDL_CreateSoftwareRenderer(offscreen_);
    if (!renderer_) error = std::string("cannot create the renderer: ") + SDL_GetError();
    return renderer_ != nullptr;
  }

  bool pollInput(InputSnapshot& input) override {
    auto [width, height] = outputSize();
    events_.beginFrame(width, height);
    if (window_) {
      int windowWidth = 0, windowHeight = 0;
      SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
      float pixelScale = windowWidth > 0 ? static_cast<float>(width) / windowWidth : 1.0f;
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        // The window's own keys: the game never sees them (Alt+Enter is no Enter, so no tap).
        if (isFullscreenKey(e)) toggleFullscreen();
        else events_.apply(e, pixelScale);
      }
      if (events_.takeRedraw() && drawer_) {
        drawer_->invalidate();
        lastSignature_.reset();
      }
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
    std::uint64_t signature = list_.signature(itemSignatures_);
    if (lastSignature_ == signature) return false;
    const InputSnapshot& input = world.input();
    // A finger lifted in this frame holds nothing down: what it moved is drawn as it stays.
    const bool fingerDown = std::any_of(input.touches.begin(), input.touches.end(), [](auto& t) {
      return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    });
    drawer_->draw(list_, itemSignatures_, !world.idle() || input.pointerHeld || fingerDown);
    // A stand-in texture is replaced on the next call, even if nothing else changes.
    lastSignature_ = drawer_->wantsRedraw() ? std::nullopt : std::optional(signature);
    return true;
  }

  bool screenshot(const World& world, const std::string& pngPath) override {
    render(world);
    auto [width, height] = outputSize();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    bool ok = shot &&
              SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels,
                                   shot->pitch) == 0 &&
              IMG_SavePNG(shot, pngPath.c_str()) == 0;
    if (!ok) logError("cannot write the screenshot " + pngPath + ": " + SDL_GetError());
    SDL_FreeSurface(shot);
    return ok;
  }

  void waitForEvents(float seconds) override {
    if (!(seconds > 0)) return;
    double ms = std::ceil(static_cast<double>(seconds) * 1000.0);
    const int timeout = static_cast<int>(std::min(ms, static_cast<double>(INT_MAX)));
    // Offscreen no event ever comes: the wait is a sleep that only `wake` cuts short.
    if (window_) SDL_WaitEventTimeout(nullptr, timeout);
    else sleeper_.sleepFor(static_cast<float>(timeout) / 1000.0f);
  }

  void wake() override {
    if (!window_) return sleeper_.wake();
    // An event of no kind the input reads: it only ends the wait. SDL takes it from any thread.
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
  }

  bool focused() const override { return events_.focused(); }

  std::optional<std::string> screenPicture(int width) override {
    const SDL_Rect stage{list_.stageX, list_.stageY, list_.stageWidth, list_.stageHeight};
    return drawer_ ? screenPicturePng(renderer_, stage, width) : std::nullopt;
  }

  void setFullscreen(bool on) override {
    if (window_ && on != ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0))
      toggleFullscreen();
  }

  std::size_t textureCount() const override { return drawer_ ? drawer_->textureCount() : 0; }

  bool openUrl(const std::string& address) override {
    if (SDL_OpenURL(address.c_str()) == 0) return true;
    logError("cannot open \"" + address + "\" in the browser: " + SDL_GetError());
    return false;
  }

 private:
  bool openWindow(std::string& error) {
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
    const Uint32 flags =
        SDL_WINDOW_RESIZABLE | (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, width, height, flags);
    windowedSize_ = {width, height};
    // The software renderer in a window draws exactly what it draws offscreen.
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      if (window_) SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
    return renderer_ != nullptr;
  }

  static bool isFullscreenKey(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
    const SDL_Keycode key = e.key.keysym.sym;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    return key == SDLK_F11 || (enter && (e.key.keysym.mod & KMOD_ALT));
  }

  // Fullscreen covers the display at its own resolution; the canvas follows the new screen size
  // on the next frame, as after any resize. Leaving it gives the window back the size it had,
  // which not every X server without a window manager does by itself.
  void toggleFullscreen() {
    const bool on = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0;
    if (on) SDL_GetWindowSize(window_, &windowedSize_.first, &windowedSize_.second);
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      logError(std::string("cannot ") + (on ? "enter" : "leave") +
               " fullscreen: " + SDL_GetError());
      return;
    }
    if (!on && windowedSize_.first > 0)
      SDL_SetWindowSize(window_, windowedSize_.first, windowedSize_.second);
    if (options_.fullscreenChanged) options_.fullscreenChanged(on);
  }

  std::pair<int, int> outputSize() const {
    int width = options_.screenWidth, height = options_.screenHeight;
    if (window_) SDL_GetRendererOutputSize(renderer_, &width, &height);
    return {width, height};
  }

  // Pictures come from the world's resources; a different world, or resources that changed (new
  // mounts, a live reload), gets a fresh cache.
  void bindResources(const World& world) {
    const Resources& resources = world.resources();
    if (drawer_ && boundResources_ == &resources && boundGeneration_ == resources.generation())
      return;
    drawer_ = std::make_unique<FrameDrawer>(renderer_, resources, painter_);
    boundResources_ = &resources;
    boundGeneration_ = resources.generation();
    sizer_ = [this](const std::string& name) { return drawer_->pictures().naturalSize(name); };
    lastSignature_.reset();
  }

  BackendOptions options_;
  SdlLibraries libraries_;
  FontSet fonts_;
  TextPainter painter_;
  SDL_Window* window_ = nullptr;
  std::pair<int, int> windowedSize_{0, 0};  ///< The window's size before it went fullscreen.
  SDL_Surface* offscreen_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<FrameDrawer> drawer_;
  const Resources* boundResources_ = nullptr;
  std::uint64_t boundGeneration_ = 0;
  PictureSizer sizer_;
  ParticleField particles_;
  SdlInput events_;
  DrawList list_;
  std::vector<std::uint64_t> itemSignatures_;
  std::optional<std::uint64_t> lastSignature_;
  Sleeper sleeper_;  ///< Offscreen, where no event ends a wait.
};

}  // namespace

namespace {

// Pictures pass through large pixel buffers that live for one rasterisation, some on worker
// threads. glibc's defaults keep what they free: each freed mapping raises the size below which
// buffers come from the heap, where they fragment it, and every worker thread gets a heap of its
// own. Buffers from a fixed size up always mapped and unmapped, two heaps, and a heap top given
// back early keep the resident size near what is in use (about 40 MiB instead of 80 to 140 over a
// long session).
void returnFreedPixelMemory() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace

std::unique_ptr<Backend> createSdlBackend(const BackendOptions& options, std::string* error) {
  returnFreedPixelMemory();
  auto backend = std::make_unique<SdlBackend>(options);
  std::string why;
  if (backend->open(why)) return backend;
  if (error) *error = why;
  else logError(why);
  return nullptr;
}

}  // namespace plat
