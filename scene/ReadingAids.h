#pragma once
// ReadingAids: the game scene's backlog and auto-forward, between the scene driver and them.
//
// The driver hands it each frame after the stage tick and before its own tap handling. A line is
// recorded in the backlog when the next-line button appears over a text that is not the one
// recorded last (the button coming back after the menu adds nothing). While the backlog page is
// open the page takes the frame's input and nothing else hears it. Otherwise the wheel up or Page
// Up opens the page, A turns auto-forward on or off (both do nothing while the menu is open) and a
// tap turns auto-forward off; the driver turns it off when it puts up choices or opens the menu.
// When auto-forward's delay after a line has passed, it asks the scene for the next line as a
// tap would. The mark "AutoMark" shows while auto-forward is on (its text the label
// "AUTO_MARK"). Main thread only.

#include <memory>
#include <string>

#include "platform/Input.h"
#include "scene/AutoForward.h"
#include "scene/Backlog.h"
#include "scene/BacklogPage.h"

namespace plat {
class SceneObject;
}

class Common;

class ReadingAids {
 public:
  explicit ReadingAids(Common& driver);

  /// One frame; true when the backlog page took its input.
  bool Update(float dt, const plat::InputSnapshot& in);
  /// Opens the backlog page over the game.
  void OpenBacklog();
  void SetAuto(bool on);
  /// The line on screen is revealed again (a live reload): the backlog records the new reveal in
  /// place of the one it has, even when the text is the same.
  void ShowAgain();
  /// A part starts within the scene: the backlog starts empty with it.
  void PartStarted();

  ::Backlog Log;
  BacklogPage Page;
  ::AutoForward Auto;
  /// Counting towards the next line: the game is not idle.
  bool Busy() const { return Auto.Counting(); }

 private:
  bool WaitingForTap() const;
  std::string ShownSpeaker() const;
  std::string ShownText() const;
  /// Records the line on screen when the next-line button has just appeared over a new text.
  void WatchLine();

  Common& driver_;
  plat::SceneObject* mark_ = nullptr;
  bool waiting_ = false;     ///< The next-line button showed at the last look.
  bool lineChanged_ = true;  ///< The window's text moved away from the last line recorded.
  std::string lastLine_;
};
