#pragma once
// Stepped routines: C++20 coroutines that the world resumes once per frame.
//
//   plat::Routine Fade(SceneObject& o) {
//     while (...) { step(); co_await plat::NextFrame{}; }
//     co_await plat::Seconds{1.5f};
//   }
//   world.routines().start(owner, Fade(owner));
//
// A routine belongs to a scene object and ends (is destroyed unfinished) with it. A routine runs
// its first step inside `start`, like a script's coroutine does, then once per frame after the
// frame callbacks. Main thread only.

#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

#include "platform/Coroutine.h"

namespace plat {

class SceneObject;

/// Suspends until the next frame's routine step.
struct NextFrame {};
/// Suspends until at least this many seconds of frame time have passed.
struct Seconds {
  float seconds = 0;
};

class Routine {
 public:
  struct promise_type {
    float waitLeft = 0;  ///< Seconds still to wait before the next step.

    // Declared so that the promise is no aggregate: otherwise a routine whose first parameter
    // converts to float would have the promise built from it, and so start with a wait.
    promise_type() = default;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
    std::suspend_always await_transform(NextFrame) {
      waitLeft = 0;
      return {};
    }
    std::suspend_always await_transform(Seconds s) {
      waitLeft = s.seconds;
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = o.handle_;
      o.handle_ = nullptr;
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool done() const { return !handle_ || handle_.done(); }
  /// Runs the routine's next step when its wait is over; `dt` counts down a `Seconds` wait.
  void step(float dt) {
    if (done()) return;
    auto& p = handle_.promise();
    if (p.waitLeft > 0) {
      p.waitLeft -= dt;
      if (p.waitLeft > 0) return;
    }
    handle_.resume();
  }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = nullptr;
  }
  Handle handle_;
};

/// The running routines of a world, each owned by a scene object.
class Routines {
 public:
  /// Starts `routine` for `owner`: its first step runs now.
  void start(SceneObject& owner, Routine routine);
  /// One step of every routine (a routine started during the pass waits for the next frame).
  void advance(float dt);
  /// Ends every routine of `owner` unfinished (the object is being destroyed).
  void endOwnedBy(const SceneObject& owner);
  std::size_t running() const { return entries_.size(); }

 private:
  struct Entry {
    const SceneObject* owner;
    Routine routine;
    bool ended = false;
  };
  std::vector<Entry> entries_;
  std::vector<Entry> started_;  ///< Started during `advance`; joins at the end of the pass.
  bool advancing_ = false;
};

}  // namespace plat
