#pragma once
// GameMain: the controller of the game scene.
//
// Built by the scene driver; the constructor binds the game scene's objects by name (a missing
// object is logged once and its field stays empty). Start creates the scenario engine and starts
// a new scenario part or resumes a save slot through a short synthetic scenario. During play it
// turns taps into the next line or a faster reveal, runs the skip button, hides and restores its
// buttons around the menu and continues the scenario after a choice. The scenario engine and the
// stage command engine reach the game scene's objects through its fields. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "scene/SceneBase.h"
#include "stage/GameObjects.h"

class Save;
class ScnEngine;
class SvUnit;

class GameMain : public SceneBase, public GameObjects {
 public:
  GameMain(::Common& cs, ::AnimEngine& ae);
  ~GameMain() override;

  void Start() override;
  /// Does what the next-line button does.
  void TouchScreen() override;
  /// Hides the next-line and skip buttons, remembering which were showing.
  void ClickMenuBefore() override;
  /// Shows the menu button and the next-line and skip buttons that showed before the menu.
  void CloseMenuAfter() override;
  /// Continues the scenario at line `num`.
  void ClickSelect(int num) override;

  /// Next-line button: the next line when it shows, else fast reveal of a line read before.
  void ClcikNxtBtn();
  /// Skip button: fast-forwards over read lines.
  void ClickSkipBtn();
  /// Shows or hides the next-line button (and the menu button with it, unless skipping is off);
  /// either way fast reveal ends.
  void DispNxtBtn(bool show);
  /// Shows the skip button in the look of the current line, or hides it.
  void DispSkip(bool show);
  /// Empties the dialogue and name texts and shows or hides both windows.
  void ClearScn(bool visible);
  /// Leaves for the title scene behind a closing curtain; `arg` is not used.
  void ToTop(int arg);

  /// The lines that resume a save record: its background, its faces, then the continuation.
  static std::vector<std::string> ResumeScenario(const SvUnit& sv);

  /// A live reload: the scenario engine's, while the menu is closed (see `ScnEngine::Reload`).
  bool Reload();
  /// Whether `Reload` would be taken now.
  bool ReloadReady() const;
  /// Whether the last run halted at a line: a reload then goes on from that line.
  bool Halted() const;

  ::Save& Save;
  std::unique_ptr<ScnEngine> Scn;
  bool IsNxtBtnDisped = false;
  /// Whether the skip button was showing when the menu opened; closing the menu shows it again.
  bool IsSkipDisped = false;

 private:
  void HideSkip();
  bool MenuOpen() const;
};
