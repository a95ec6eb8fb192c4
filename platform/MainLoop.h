#pragma once
// The frame loop: backend input → (scripted input) → focus → world frame → render → screenshots.
//
// With a fixed `dt` every frame lasts exactly that long, so a headless run is reproducible to the
// frame and runs as fast as it can (while busy, if the run is wakeable); otherwise frames last what
// the clock says (at most a third of a second). A window, and any run on the clock, paces its
// frames and sleeps in the backend while the world is idle and no pointer is down (a pointer held
// still sends no events, yet the game may be timing its press). A screenshot that cannot be written
// ends the run. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Input.h"

namespace plat {

class Backend;
class World;

struct LoopOptions {
  std::optional<float> fixedDt;            ///< `--dt`: seconds per frame instead of the clock.
  std::optional<std::uint64_t> maxFrames;  ///< `--frames`: stop after this many frames.
  bool untilIdle = false;                  ///< `--until-idle`: stop once idle, no pointer down.
  bool windowed = false;                   ///< A window: paced even with a fixed `dt`.
  std::string screenshotAtExit;            ///< `--screenshot FILE.png`.
  std::uint64_t screenshotEvery = 0;       ///< `--screenshot-every N DIR`.
  std::string screenshotDir;               ///< Must exist: the loop creates no folder.
  bool pacedByHost = false;                ///< A page's frame callback paces: never wait.
  /// Something outside may wake an idle run (`--watch`): a fixed `dt` without a window then
  /// sleeps while idle, as a window does, instead of spinning through frames with nothing to do.
  bool wakeable = false;
};

enum class LoopEnd { Quit, WindowClosed, Signal, Frames, Idle, ScreenshotFailed };

struct LoopResult {
  LoopEnd end = LoopEnd::Quit;
  std::uint64_t frames = 0;
  bool screenshotFailed = false;  ///< A screenshot was not written (the backend logged why).
};

/// Makes Ctrl+C (SIGINT), SIGTERM and a closed terminal (SIGHUP) end every loop after the frame
/// that runs, as a closed window does, so that the game ends cleanly and stores what it holds.
/// For the player's start-up.
void endLoopsOnSignals();

class MainLoop {
 public:
  MainLoop(World& world, Backend& backend, LoopOptions options);

  /// Runs until the game quits, the window closes, the frame budget is spent or the world idles.
  LoopResult run();
  /// Runs one frame; false when the loop should end (`result()` says why).
  bool step();
  /// After the last step: the screenshot at exit; what `run` returns.
  LoopResult finish();
  const LoopResult& result() const { return result_; }

  /// Adjusts each frame's input after the backend folded its events (scripted input, autoplay).
  void setInputSource(std::function<void(InputSnapshot&)> source) {
    inputSource_ = std::move(source);
  }

 private:
  float frameSeconds();
  bool screenshots();
  void pace(std::int64_t frameStartedNs, bool idle);

  World& world_;
  Backend& backend_;
  LoopOptions options_;
  InputSnapshot input_;
  std::function<void(InputSnapshot&)> inputSource_;
  LoopResult result_;
  bool focused_ = true;
  bool clockStarted_ = false;
  std::int64_t lastNs_ = 0;
};

}  // namespace plat
