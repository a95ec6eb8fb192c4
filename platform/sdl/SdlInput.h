#pragma once
// Folds SDL events into the input snapshot of a frame: the primary pointer (mouse or the touch
// SDL turns into one), the right and middle buttons, touches with their phases, the keys the game
// acts on (platform/Keys.h), and the window's state.
// Positions are converted to screen pixels with the origin at the lower left. Main thread only.

#include <SDL2/SDL.h>

#include <map>

#include "platform/Input.h"

namespace plat {

class SdlInput {
 public:
  /// Starts a frame on a screen of that size: drops touches that ended, marks the others
  /// stationary, clears this frame's presses and releases.
  void beginFrame(int screenWidth, int screenHeight);
  /// Applies one event; `pixelScale` turns window coordinates into drawable pixels.
  void apply(const SDL_Event& event, float pixelScale);
  /// The frame's input so far (the platform kind is the caller's to set).
  const InputSnapshot& snapshot() const { return input_; }

  bool quitRequested() const { return quit_; }
  /// Minimised or hidden windows count as having lost the focus.
  bool focused() const { return focused_; }
  /// Something uncovered or resized the window: the next frame must draw everything.
  bool takeRedraw() {
    bool r = redraw_;
    redraw_ = false;
    return r;
  }

 private:
  Vec2 toScreen(float x, float y, float pixelScale) const;

  InputSnapshot input_;

  std::map<SDL_FingerID, int> fingers_;  ///< SDL's finger ids to small stable ones.
  bool quit_ = false;
  bool focused_ = true;
  bool redraw_ = false;
};

}  // namespace plat
