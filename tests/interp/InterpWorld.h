#pragma once
// A headless game scene for playing scenario lines: the stage world of the driver tests, a small
// character and label table, and read flags that tests set line by line. `Play` puts lines in
// place of a scenario file and runs the interpreter from a line; the queued stage commands, the
// save record and the scene objects are then what the tests look at.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persist/Save.h"
#include "persist/SkipFlag.h"
#include "platform/Log.h"
#include "scenario/GString.h"
#include "tests/common/LogCapture.h"
#include "tests/scene/StageWorld.h"

using Lines = std::vector<std::string>;

class InterpWorld : public StageWorld {
 public:
  /// Characters A (Alice), B, H, Mika and the fallback "?"; labels L ("La"), … (empty) and
  /// D ("#Dark", a dark choice button).
  static constexpr const char* kTable =
      "?\t#FFFFFF\t#EEEEEE\t?\n"
      "A\t#FF0000\t#00FF00\tAlice\n"
      "B\t#0000FF\t#000080\tBob\n"
      "H\t#FF00FF\t#800080\tHime\n"
      "Mika\t#102030\t#405060\tMika\n"
      "\n"
      "L\tLa\n"
      "…\t\n"
      "D\t#Dark\n";

  /// The pictures the interpreter tests name (under "lumoxImg/"): the interpreter reports a line
  /// whose picture is missing.
  static constexpr const char* kPictures[] = {
      "Acalm",  "Acry",    "Asmi le",  "Asmile",   "Ax",      "Bcalm",     "Bcry",
      "Bx",     "Ccry",    "Cx",       "Hplain",   "Hsad",    "Hsmile",    "Hy",
      "Nhappy", "Nx",      "e1",       "e2",       "e4",      "e5",        "m1",
      "m3",     "m4",      "m5",       "bg/bg",    "bg/bg1",  "bg/bg 1 x", "bg/bgA",
      "bg/bgB", "bg/dusk", "bg/room1", "bg/room2", "bg/stars"};

  InterpWorld() : InterpWorld(nullptr) {}
  /// A game scene that `beforeStart` prepares further before it starts, once the table, the
  /// pictures and the system data are in place (a test puts a scenario file and a save there).
  explicit InterpWorld(const std::function<void(StageWorld&)>& beforeStart)
      : StageWorld({.beforeStart = [&beforeStart](StageWorld& w) {
          Prepare(w);
          if (beforeStart) beforeStart(w);
        }}) {
    errorsBefore_ = plat::loggedErrorCount();
  }

  SvUnit& sv() const { return Save::Instance().sv; }

  /// Replaces the scenario text and runs the interpreter from line `from` on an empty queue.
  void Play(Lines lines, int from = 0) {
    scn().text = std::move(lines);
    Run(from);
  }
  void Run(int from) {
    anim().ClearCmd();
    sv().Ln = from;
    scn().ScnStart();
  }
  /// Runs the fast skip from line `from` over the lines marked read.
  void Skip(Lines lines, int from) {
    scn().text = std::move(lines);
    sv().Ln = from;
    scn().Skipping();
  }

  /// Marks exactly `lines` of the current part as read; every line up to 199 is listed.
  void MarkRead(const std::vector<int>& lines) {
    std::vector<int> listed;
    for (int k = 0; k < 200; ++k) listed.push_back(k);
    SkipFlag set = Listed(listed);
    for (int k : lines) set.Flag[k] = true;
    Save::Instance().Skip.assign(3, set);
  }
  /// Lists `listed` (ascending, 0 first) and marks every line read.
  void MarkAllRead(const std::vector<int>& listed) {
    SkipFlag set = Listed(listed);
    set.Flag.assign(set.Flag.size(), true);
    Save::Instance().Skip.assign(3, set);
  }

  /// Marks `read` read and runs the interpreter over `lines` from line 0.
  void Begin(Lines lines, const std::vector<int>& read) {
    MarkRead(read);
    Play(std::move(lines));
  }
  /// Plays on as the autoplay bot does (a tap when a dialogue line is on screen, the first button
  /// at a choice, or the last one) until the next dialogue line is on screen: its index, or -1
  /// when play stops (a halt, a part end, or a scene change, which is not played).
  int NextLineShown(bool lastChoice = false) {
    const std::string scene = world.sceneName();
    if (game().NxtBtn->activeSelf()) game().ClcikNxtBtn();
    for (int frame = 0; frame < 50000; ++frame) {
      const AnimEngine& a = anim();
      // A scene change (a part end's return to the title) would end this scene: play stops.
      if (a.wait <= 0 && a.sIdx < static_cast<int>(a.cmd.size()) &&
          a.cmd[a.sIdx].starts_with("$23"))
        return -1;
      if (!anim().Drained()) {
        Frame();
        // A part end leads to the title: the game scene's objects are gone.
        if (world.sceneName() != scene) return -1;
      } else if (game().NxtBtn->activeSelf()) {
        return sv().Ln - 1;
      } else if (common().SelList.empty()) {
        return -1;
      } else {
        (lastChoice ? common().SelList.back() : common().SelList.front())->button()->click();
      }
    }
    return -1;
  }
  /// Plays on until dialogue line `line` is on screen; false when play stops before.
  bool PlayTo(int line) {
    for (int shown = NextLineShown(); shown >= 0; shown = NextLineShown())
      if (shown == line) return true;
    return false;
  }

  const Lines& Queued() const { return anim().cmd; }
  /// Errors logged since the fixture was built (the scene's own start-up left out).
  int NewErrors() const { return plat::loggedErrorCount() - errorsBefore_; }
  bool MenuShown() const { return Obj("BtnMenu").activeSelf(); }
  plat::SceneObject& Face(int p) const { return *game().FaceImg[p]; }

 private:
  /// The sounds they name (under "lumoxSnd/"); the tests' sound has no device, so any bytes do.
  static constexpr const char* kSounds[] = {"dawn", "dusk", "bell", "hello"};

  static void Prepare(StageWorld& w) {
    for (const char* name : kPictures)
      w.resources.putFile(std::string("lumoxImg/") + name + ".svg", "<svg/>");
    for (const char* name : kSounds)
      w.resources.putFile(std::string("lumoxSnd/") + name + ".wav", "RIFF");
    w.Obj("TalkWaku").addAnimator();  // the name box's "Wide" state
    w.Obj("EyeC").addAnimator();      // the eye-catch's fades
    w.Obj("SaveName").addAnimator();
    GString::Create(kTable);
    Save::Instance().SkipInit();
  }

  /// The flag set of a line-number file listing `listed` and the end marker.
  static SkipFlag Listed(const std::vector<int>& listed) {
    std::string lnum;
    for (int k : listed) lnum += std::to_string(k) + "\n";
    lnum += std::to_string(listed.back() < 9000 ? 9999 : listed.back() + 9000) + "\n";
    return SkipFlag::FromText(lnum, "test");
  }

  int errorsBefore_ = 0;
};
