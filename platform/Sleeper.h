#pragma once
// Sleeper: a sleep that another thread can cut short. The backends without a window sleep on one
// while the game idles, so that a file watch can wake the main loop at once. `sleepFor` is for
// the main thread; `wake` may come from any thread, before or during the sleep it ends.

#include <condition_variable>
#include <mutex>

namespace plat {

class Sleeper {
 public:
  /// Sleeps until `seconds` pass or `wake` is called; a wake that came before it ends it at once.
  void sleepFor(float seconds);
  /// Ends the sleep under way, or the next one.
  void wake();

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool pending_ = false;
};

}  // namespace plat
