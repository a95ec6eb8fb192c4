/*
 * Calls `frame` until it returns false, then `finish` once: in a plain loop on a desktop, or from
 * the browser's main loop in a page.
 */
#include "platform/FrameDriver.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <chrono>
#include <memory>
#endif

namespace plat {

#ifdef __EMSCRIPTEN__
namespace {

// A fast run gives the event loop (downloads, the store's copy, console output) a turn this often.
constexpr auto kFastSlice = std::chrono::milliseconds(8);

struct PageRun {
  FrameCallbacks callbacks;
  bool fast = false;
};

void onFrame(void* arg) {
  auto* run = static_cast<PageRun*>(arg);
  const auto started = std::chrono::steady_clock::now();
  bool more = true;
  // The clock is read after a frame, so each turn runs at least one, however slow.
  do more = run->callbacks.frame();
  while (more && run->fast && std::chrono::steady_clock::now() - started < kFastSlice);
  if (more) return;
  emscripten_cancel_main_loop();
  const int status = run->callbacks.finish();
  delete run;
  emscripten_force_exit(status);
}

}  // namespace

int driveFrames(FrameCallbacks callbacks, bool asFastAsItCan) {
  // On the heap because driveFrames returns before the first frame; onFrame deletes it.
  auto* run = new PageRun{std::move(callbacks), asFastAsItCan};
  emscripten_set_main_loop_arg(onFrame, run, 0, false);
  // The timing can only be set once a main loop exists.
  if (asFastAsItCan) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
  return 0;
}

#else

int driveFrames(FrameCallbacks callbacks, bool) {
  while (callbacks.frame()) {
  }
  return callbacks.finish();
}

#endif

}  // namespace plat
