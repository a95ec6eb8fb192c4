/*
 * Ends a timed wait through a flag under the mutex, which keeps a wake that finds nobody sleeping.
 */
#include "platform/Sleeper.h"

#include <chrono>

namespace plat {

void Sleeper::sleepFor(float seconds) {
  std::unique_lock lock(mutex_);
  if (seconds > 0)
    woken_.wait_for(lock, std::chrono::duration<float>(seconds), [this] { return pending_; });
  // Cleared even without a wait, so several earlier wakes end one sleep.
  pending_ = false;
}

void Sleeper::wake() {
  {
    const std::lock_guard lock(mutex_);
    pending_ = true;
  }
  woken_.notify_one();
}

}  // namespace plat
