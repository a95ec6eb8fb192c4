#pragma once
// What the main loop needs from a window system: input, drawing, screenshots, sleeping. `wake`
// is the one call another thread may make.
//
// The SDL backend (platform/sdl) draws in a window or, headless, through the software renderer
// into an offscreen surface, so both give the same pixels. The null backend draws nothing and is
// what unit tests and benchmarks of game logic run on. Main thread only, but for `wake`.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Input.h"

namespace plat {

class World;

struct BackendOptions {
  bool headless = false;
  int screenWidth = 768;
  int screenHeight = 1148;
  PlatformKind platform = PlatformKind::Desktop;
  std::string title = "Kamishibai";
  bool fullscreen = false;  ///< A window starts covering the screen.
  /// Called when the player turns fullscreen on (true) or off (F11, Alt+Enter), to keep the choice.
  std::function<void(bool)> fullscreenChanged;
};

class Backend {
 public:
  virtual ~Backend() = default;
  /// Folds the events that arrived since the last call into `input` (pointer, touches, screen
  /// size). Returns false when the user closed the window.
  virtual bool pollInput(InputSnapshot& input) = 0;
  /// Draws the world if anything visible changed since the last draw; true when it drew.
  virtual bool render(const World& world) = 0;
  /// Writes what the screen shows now as a PNG file; false (and a logged error) on failure.
  virtual bool screenshot(const World& world, const std::string& pngPath) = 0;
  /// Sleeps until an event arrives, `wake` is called or `seconds` pass.
  virtual void waitForEvents(float seconds) = 0;
  /// Ends the `waitForEvents` under way, or the next one, at once. Any thread may call it.
  virtual void wake() = 0;
  /// Whether the application window has the focus (always true headless).
  virtual bool focused() const = 0;
  /// Opens an address in the device's web browser; false (and a logged error) when it cannot.
  virtual bool openUrl(const std::string& address) = 0;
  /// The last drawn frame scaled to `width` pixels wide, as PNG bytes; nothing without pixels.
  virtual std::optional<std::string> screenPicture(int width) {
    (void)width;
    return std::nullopt;
  }
  /// Turns a window's fullscreen on or off, as F11 does; nothing without a window.
  virtual void setFullscreen(bool on) { (void)on; }
  /// How many textures the backend holds now (a long run checks that they do not pile up).
  virtual std::size_t textureCount() const { return 0; }
};

/// Draws nothing; keeps the screen size and platform kind it was given.
std::unique_ptr<Backend> createNullBackend(const BackendOptions& options);

}  // namespace plat
