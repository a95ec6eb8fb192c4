#pragma once
// The input of one frame, folded from backend events or from a script.
//
// Screen positions are pixels with the origin at the lower left of the window. A touch counts as
// the primary pointer. The snapshot is rebuilt before the frame's callbacks run. Keys are folded
// into what they stand for on a desktop, so the game never sees a key code.

#include <vector>

#include "platform/Math.h"

namespace plat {

enum class PlatformKind { Desktop, Android, Ios };
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;       ///< Screen pixels, origin lower left.
  Vec2 deltaPosition;  ///< Movement since the previous frame.
};

struct InputSnapshot {
  bool pointerDown = false;  ///< The primary pointer went down during this frame.
  bool pointerHeld = false;  ///< The primary pointer is down now.
  bool pointerUp = false;    ///< The primary pointer went up during this frame.
  Vec2 pointerPosition;      ///< Screen pixels, origin lower left.
  bool rightDown = false;
  bool rightHeld = false;
  bool rightUp = false;
  bool middleDown = false;         ///< The middle button went down.
  bool tapKeyDown = false;         ///< Space, Enter or Page Down went down: a tap on the screen.
  bool backKeyDown = false;        ///< Escape (or a device's back key) went down.
  bool skipKeyHeld = false;        ///< A Ctrl key is held: skip while it is.
  bool skipToggleKeyDown = false;  ///< Tab went down: the skip on or off.
  bool hideKeyDown = false;        ///< H went down: hide the dialogue window.
  bool autoKeyDown = false;        ///< A went down: auto-forward on or off.
  bool backlogKeyDown = false;     ///< Page Up went down: open the backlog.
  bool lineUpKeyDown = false;      ///< The up arrow went down: a list scrolls up a row.
  bool lineDownKeyDown = false;    ///< The down arrow went down: a list scrolls down a row.
  bool muteKeyDown = false;        ///< M went down: the sound's mute toggles.
  int wheel = 0;  ///< Mouse wheel notches turned this frame: up (away from the player) > 0.
  std::vector<Touch> touches;  ///< Empty on a desktop mouse.
  int screenWidth = 768;
  int screenHeight = 1148;
  PlatformKind platform = PlatformKind::Desktop;

  /// Forgets this frame's presses and releases, keeping what is held.
  void clearEdges() {
    pointerDown = pointerUp = rightDown = rightUp = middleDown = false;
    tapKeyDown = backKeyDown = skipToggleKeyDown = hideKeyDown = autoKeyDown = backlogKeyDown =
        lineUpKeyDown = lineDownKeyDown = muteKeyDown = false;
    wheel = 0;
  }
};

}  // namespace plat
