// The same layout drawn in a window on a virtual X server and offscreen gives the same pixels,
// both as the renderer reads them back and as the X server shows them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "../platform/VirtualDisplay.h"
#include "RenderFixture.h"

namespace {

using kstest::Picture;
using kstest::RenderWorld;
using kstest::VirtualDisplay;

// Sets environment variables for one scope.
class ScopedEnv {
 public:
  // The old value is copied before setenv, which may invalidate the pointer getenv gave. The key
  // is kept as a bare pointer, so it must outlive the object, as a string literal does.
  ScopedEnv(const char* key, const std::string& value) : key_(key) {
    if (const char* old = std::getenv(key)) old_ = old;
    setenv(key, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(key_, old_->c_str(), 1);
    else unsetenv(key_);
  }

 private:
  const char* key_;
  // Empty when the variable was not set, which differs from set to an empty string: the destructor
  // then removes it.
  std::optional<std::string> old_;
};

// Compares all of b with the part of a that starts at (atX, atY). Picture::at checks no bounds, so
// a must cover that area, and an empty b counts as equal; the tests assert the sizes first.
int differingPixels(const Picture& a, const Picture& b, int atX = 0, int atY = 0) {
  int differing = 0;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      auto p = a.at(x + atX, y + atY), q = b.at(x, y);
      differing += (p.r != q.r || p.g != q.g || p.b != q.b) ? 1 : 0;
    }
  return differing;
}

TEST(Window, XvfbWindowShowsTheSamePixelsAsOffscreen) {
  VirtualDisplay display;
  if (!display.name()) GTEST_SKIP() << "Xvfb is not available";

  RenderWorld offscreen;
  ASSERT_TRUE(offscreen.world.loadSceneNow("RenderTest"));
  // Both worlds play the same number of equal frames, so anything that moves stands at the same
  // point in both pictures.
  offscreen.play(10);
  Picture expected = offscreen.shoot("offscreen.png");
  ASSERT_EQ(expected.width, 768);

  // The variables must be set before the backend is created, as SDL reads them when its video part
  // starts. The windowed world is declared after them and so is destroyed while they still hold.
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  ScopedEnv screen("DISPLAY", *display.name());
  RenderWorld windowed(768, 1148, /*headless=*/false);
  ASSERT_TRUE(windowed.backend);
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  SDL_Window* window = nullptr;
  // The backend interface used here hands out no window, so it is looked up by id; SDL counts ids
  // up from 1.
  for (Uint32 id = 1; id < 64 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_TRUE(window) << "the backend opened no window";
  ASSERT_TRUE(windowed.world.loadSceneNow("RenderTest"));
  windowed.play(10);
  Picture shown = windowed.shoot("window.png");
  ASSERT_EQ(shown.width, 768);
  ASSERT_EQ(shown.height, 1148);
  EXPECT_EQ(differingPixels(shown, expected), 0);

  // What the X server holds for the window, read from outside the process.
  SDL_Delay(200);
  windowed.backend->pollInput(windowed.input);  // An expose event, if any, draws again.
  windowed.backend->render(windowed.world);
  SDL_Delay(100);
  int x = 0, y = 0;
  // The grab below takes the whole screen, so the window's place on it is the offset for the
  // comparison.
  SDL_GetWindowPosition(window, &x, &y);
  std::string grab = kstest::shotPath("xserver.png");
  std::string command = "import -display " + *display.name() + " -window root " + grab;
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "cannot read the X screen (import)";
  Picture root = Picture::load(grab);
  ASSERT_GE(root.width, x + 768);
  ASSERT_GE(root.height, y + 1148);
  EXPECT_EQ(differingPixels(root, expected, x, y), 0) << "window at " << x << "," << y;

  // A smaller window: the screen size follows and the canvas scales down with it.
  SDL_SetWindowSize(window, 500, 747);
  // The new size arrives later as an event, so frames are played until it shows, at most 20 times.
  for (int i = 0; i < 20 && windowed.input.screenWidth != 500; ++i) {
    SDL_Delay(20);
    windowed.play(1);
  }
  ASSERT_EQ(windowed.input.screenWidth, 500);
  ASSERT_EQ(windowed.input.screenHeight, 747);
  Picture small = windowed.shoot("window-small.png");
  ASSERT_EQ(small.width, 500);
  // The point (500, 250) of the full layout, scaled with integer division: 250000 / 768 = 325 and
  // 186750 / 1148 = 162.
  auto panel = small.at(500 * 500 / 768, 250 * 747 / 1148);
  EXPECT_EQ(panel.r, 0x20);
  EXPECT_EQ(panel.g, 0x30);
  EXPECT_EQ(panel.b, 0x60);
}

// A key press as SDL delivers it, put in the window's event queue.
void PressKey(SDL_Window* window, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(window);
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

TEST(Window, F11AndAltEnterToggleFullscreenAndEnterAloneStaysATap) {
  VirtualDisplay display;
  if (!display.name()) GTEST_SKIP() << "Xvfb is not available";
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  ScopedEnv screen("DISPLAY", *display.name());
  // Declared before the world, whose callback writes to it, so that it lives longer.
  std::vector<bool> kept;
  RenderWorld windowed(768, 1148, /*headless=*/false, [&](bool on) { kept.push_back(on); });
  ASSERT_TRUE(windowed.backend);
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 64 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_TRUE(window);
  ASSERT_TRUE(windowed.world.loadSceneNow("RenderTest"));
  windowed.play(2);
  const int startWidth = windowed.input.screenWidth;
  // Otherwise the width could not tell the window from fullscreen.
  ASSERT_LT(startWidth, 1024);
  // The display of the virtual X server is 1024 x 1400.
  auto playUntilWidth = [&](int width) {
    // Waits up to 50 rounds of 20 ms, about a second, for the new size to reach the input.
    for (int i = 0; i < 50 && windowed.input.screenWidth != width; ++i) {
      SDL_Delay(20);
      windowed.play(1);
    }
    return windowed.input.screenWidth == width;
  };

  // Each press toggles the state the one before left, so either shortcut must also undo the other.
  const struct {
    SDL_Keycode key;
    Uint16 mod;
    bool fullscreen;
  } presses[] = {{SDLK_F11, KMOD_NONE, true},
                 {SDLK_RETURN, KMOD_LALT, false},
                 {SDLK_RETURN, KMOD_RALT, true},
                 {SDLK_F11, KMOD_NONE, false}};
  std::vector<bool> expectedKept;
  for (const auto& p : presses) {
    SCOPED_TRACE(SDL_GetKeyName(p.key) + std::string(p.mod ? " with Alt" : ""));
    PressKey(window, p.key, p.mod);
    windowed.play(1);
    EXPECT_FALSE(windowed.input.tapKeyDown);
    // The desktop kind of fullscreen contains this bit too, so the test holds for both kinds.
    EXPECT_EQ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0, p.fullscreen);
    EXPECT_TRUE(playUntilWidth(p.fullscreen ? 1024 : startWidth));
    EXPECT_EQ(windowed.input.screenHeight, p.fullscreen ? 1400 : 1148);
    expectedKept.push_back(p.fullscreen);
  }
  if (!HasFailure()) windowed.shoot("window-fullscreen-toggled.png");
  EXPECT_EQ(kept, expectedKept);

  PressKey(window, SDLK_RETURN);
  windowed.play(1);
  EXPECT_TRUE(windowed.input.tapKeyDown);
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  // No further callback came, so Enter alone did not toggle there and back.
  EXPECT_EQ(kept.size(), expectedKept.size());
}

}  // namespace
