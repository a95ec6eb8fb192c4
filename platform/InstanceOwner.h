#pragma once
// The owner of one of the game's process-wide instances (the system data, the character table).
//
// The class keeps no instance of its own: its static accessor answers with what the live owner
// holds, and the owner ends it. The game context is the owner; tests below the context hold one
// themselves. Two owners of the same kind alive at once would let one world's objects reach the
// other's instance after it ended, so the second stops the process with a message naming it, in
// every build. Main thread only.

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace plat {

/// Prints `message` and stops the process: a programming mistake, not bad content.
[[noreturn]] inline void failInvariant(const char* message) {
  std::fprintf(stderr, "kamishibai: %s\n", message);
  std::fflush(stderr);
  std::abort();
}

template <class T>
class InstanceOwner {
 public:
  /// `what` names the instance in the message a second owner stops with.
  explicit InstanceOwner(const char* what) {
    if (live_) failInvariant(what);
    live_ = this;
  }
  ~InstanceOwner() {
    // The instance ends while its owner is still the live one: its destructor may log or store.
    instance.reset();
    live_ = nullptr;
  }
  InstanceOwner(const InstanceOwner&) = delete;
  InstanceOwner& operator=(const InstanceOwner&) = delete;

  /// The live owner, or nullptr.
  static InstanceOwner* live() { return live_; }

  std::unique_ptr<T> instance;

 private:
  static inline InstanceOwner* live_ = nullptr;
};

}  // namespace plat
