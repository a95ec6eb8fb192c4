#pragma once
// Scripted input (`--input FILE`): JSON Lines of steps, each played through the input snapshot
// as a finger would play it.
//
//   {"tap":T}                                 press and release the centre of T
//   {"tap":T,"button":"right"|"middle"}       click there with that mouse button
//   {"hold":T,"frames":N}                     press, hold N frames, release
//   {"hold":T,"seconds":S}                    press, hold still S seconds of wall time, release
//   {"drag":[P,Q],"frames":N}                 one finger from P to Q over N frames, then lift
//   {"pinch":[P1,P2],"to":[Q1,Q2],"frames":N} two fingers from P1, P2 to Q1, Q2 over N frames
//   {"key":K}                                 press and release the key SDL names K
//   {"key":K,"frames":N} / {"key":K,"seconds":S}  press, hold as a hold does, release
//   {"wheel":N}                               turn the mouse wheel N notches in one frame
//                                             (up, away from the player, when N > 0)
//
// A drag or a pinch moves its fingers in each of its N frames, the last move at the end points,
// and lifts them in the frame after. A hold on the clock is held as a person holds a finger
// still: it keeps nothing busy meanwhile, so the main loop paces its frames as it does for any
// pointer held down (and, with a fixed frame time, runs them as fast as it can).
//
// A step runs once everything else is idle, or with "after":N that many frames after the
// previous step ended (the first step: after frame N of the run). T is a text (the first shown
// button whose own or first child text, tags removed, contains it), "@Name" or "@Name[k]/Child"
// (the k-th shown object of that name, from 0, then a child path), or [x,y]; P and Q are [x,y].
// Points are window pixels from the top left. A target that is not on screen when its step runs
// ends the run: `failure()` gives a one-line reason naming the script file and line. Blank
// lines are skipped. K is one of the keys the game acts on (platform/Keys.h), e.g. "Tab" or
// "Left Ctrl". Main thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Scene.h"

namespace plat {

class World;

struct InputTarget {
  enum class Kind { Text, Name, Point };
  Kind kind = Kind::Point;
  std::string text;   ///< Text: what the button's text contains. Name: the object's name.
  int index = 0;      ///< Name: which shown match, from 0.
  std::string child;  ///< Name: a child path below the match ("" for the match itself).
  Vec2 point;         ///< Point: window pixels from the top left.
};

struct InputStep {
  enum class Action { Tap, Hold, Drag, Pinch, Key, Wheel };
  Action action = Action::Tap;
  std::optional<std::uint64_t> after;  ///< Frames after the previous step; none: when idle.
  int frames = 1;                      ///< Hold: frames from the press to the release. Drag,
                                       ///< pinch: frames of moves.
  std::optional<double> seconds;       ///< Hold, key: seconds of wall time instead of frames.
  std::string key;                     ///< Key: its name.
  enum class Button { Left, Right, Middle };
  Button button = Button::Left;     ///< Tap: the mouse button (left: the finger's press).
  std::array<InputTarget, 2> from;  ///< Tap, hold: from[0]. Drag: from[0]. Pinch: both.
  std::array<InputTarget, 2> to;    ///< Drag: to[0]. Pinch: both.
  int fingers = 1;                  ///< None for a key or the wheel.
  int notches = 0;                  ///< Wheel: up > 0, down < 0.
  int line = 0;                     ///< 1-based line of the script.
};

/// The steps of a script; on the first fault nothing, and "file:line: reason" in `error`.
std::optional<std::vector<InputStep>> parseInputScript(std::string_view text,
                                                       std::string_view fileName,
                                                       std::string& error);

/// Plays the steps; a component of an object that survives scene changes, busy until the last
/// step has ended, so `--until-idle` waits for the script.
class ScriptedInput : public Behaviour {
 public:
  ScriptedInput(std::vector<InputStep> steps, std::string fileName);

  /// The main loop's input source: this frame's part of the running step, or the next step.
  void feed(InputSnapshot& input);
  /// Every step has run to its release.
  bool finished() const { return next_ >= steps_.size() && !running_; }
  /// Why the run must end with a failure ("" while all is well).
  const std::string& failure() const { return failure_; }
  /// The index (from 0) of a step that started since the last call, for the transcript.
  std::optional<int> takeStartedStep();

  /// Busy until the last step has ended, except while a hold runs on the clock.
  bool idle() const override { return probing_ || finished() || holdingOnTheClock(); }

 private:
  bool due() const;
  /// Resolves the step's points; false (and the run ends) when a target is not on screen.
  bool begin(const InputStep& step);
  std::optional<Vec2> resolve(const InputTarget& target, std::string& missing) const;
  void play(InputSnapshot& input);
  static void clickOtherButton(InputSnapshot& input, InputStep::Button button, Vec2 at,
                               bool pressing, bool releasing);
  void moveFingers(InputSnapshot& input, const InputStep& step, bool pressing, bool releasing);
  bool releaseDue(const InputStep& step) const;
  bool holdingOnTheClock() const;

  std::vector<InputStep> steps_;
  std::string fileName_;
  std::size_t next_ = 0;
  bool running_ = false;
  int elapsed_ = 0;             ///< Frames the running step has played.
  std::int64_t pressedNs_ = 0;  ///< Steady clock at the running step's press.
  std::array<Vec2, 2> start_;   ///< Screen pixels, origin lower left.
  std::array<Vec2, 2> end_;
  std::array<Vec2, 2> last_;
  std::uint64_t endedAt_ = 0;  ///< Frame number at which the previous step released.
  std::optional<int> started_;
  std::string failure_;
  mutable bool probing_ = false;
};

}  // namespace plat
