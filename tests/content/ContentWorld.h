#pragma once
// The test kit's game world for the bundle manager, with frames on the wall clock.

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "content/PersistAsset.h"
#include "tests/common/GameWorld.h"

struct ContentWorld : kstest::GameWorld {
  /// One frame of 0.02 s, or with `timeScale` set that many times the wall time since the last.
  void frame() {
    const auto now = std::chrono::steady_clock::now();
    float dt = 0.02f;
    if (timeScale > 0 && last) dt = timeScale * std::chrono::duration<float>(now - *last).count();
    last = now;
    world.runFrame(dt, input);
  }
  /// Frames (1 ms apart) until `done` holds, at most ten seconds' worth.
  template <class Done>
  bool framesUntil(Done done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      frame();
    }
    return done();
  }

  float timeScale = 0;
  std::optional<std::chrono::steady_clock::time_point> last;
};
