#pragma once
// AutoForward: goes on to the next line by itself once a line has been fully shown.
//
// While it is on and the next-line button shows, it counts the frames' time; once the line's
// delay has passed it asks for the next line as a tap would. The delay grows with the line:
// the base delay (the settings file's `auto_delay`, milliseconds) plus `PerCharMs` for each
// character the window shows (line feeds not counted). The scene driver turns it off at choices,
// at the menu and when the player taps; a new scene starts with it off. Main thread only.

#include <string_view>

class AutoForward {
 public:
  /// The share of each shown character in the delay: about the time a reader takes over it.
  static constexpr int PerCharMs = 60;

  /// The milliseconds auto-forward waits after a line of `text`, from a base of `baseMs`.
  static int DelayMs(int baseMs, std::string_view text);

  bool On() const { return on_; }
  /// Turns it on or off; either way the count starts again.
  void Set(bool on);
  /// One frame of `dt` seconds: `waiting` while the next-line button shows `text`. True when the
  /// line's delay has just passed and the next line is due.
  bool Update(float dt, bool waiting, std::string_view text, int baseMs);
  /// Counting towards the next line: the game is not idle, though nothing else moves.
  bool Counting() const { return on_ && counting_; }

 private:
  bool on_ = false;
  bool counting_ = false;
  double elapsedMs_ = 0;
};
