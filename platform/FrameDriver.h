#pragma once
// Who calls the frames: the program itself, or the page it runs in.
//
// A desktop program calls its frames one after another and returns when they end. A page may
// not block: the browser calls each frame from its frame callback (requestAnimationFrame), or,
// for a run that goes as fast as it can, from a callback that runs frames for a few
// milliseconds at a time and yields to the event loop in between. What the frames use must then
// outlive the function that started them: it lives in the callbacks.

#include <functional>

namespace plat {

struct FrameCallbacks {
  std::function<bool()> frame;  ///< One frame; false when the run ends.
  std::function<int()> finish;  ///< After the last frame: frees the game, returns the status.
};

/// Whether the host calls the frames at its own pace (a page): the main loop must not wait.
#ifdef __EMSCRIPTEN__
inline constexpr bool kHostPacesFrames = true;
#else
inline constexpr bool kHostPacesFrames = false;
#endif

/// Runs the frames. On a desktop it returns `finish`'s status; in a page it returns at once
/// (0) and the page ends the program with `finish`'s status after the last frame.
int driveFrames(FrameCallbacks callbacks, bool asFastAsItCan);

}  // namespace plat
