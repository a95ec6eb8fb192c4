#pragma once
// GameMain: the controller of the game scene.
//
// Built by the scene driver; the constructor binds the game scene's objects by name (a missing
// object is logged once and its field stays empty). Start creates the scenario engine, which
// starts a new scenario part or resumes a save slot. During play it passes taps and the skip
// button to the engine, hides and restores its buttons around the menu and continues the
// scenario after a choice. The scenario engine and the stage command engine reach the game
// scene's objects through its fields; which buttons show when is the engine's rule. Main thread
// only.

#include <memory>

#include "scene/SceneBase.h"
#include "stage/GameObjects.h"

class Save;
class ScnEngine;

class GameMain : public SceneBase, public GameObjects {
 public:
  GameMain(::Common& cs, ::AnimEngine& ae, ::Save& save);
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

  /// A live reload: the scenario engine's, while the menu is closed (see `ScnEngine::Reload`).
  bool Reload();
  /// Whether `Reload` would be taken now.
  bool ReloadReady() const;
  /// Whether the last run halted at a line: a reload then goes on from that line.
  bool Halted() const;
  /// Whether the next-line button shows: the line is out and the game waits for a tap.
  bool WaitsForTap() const;

  ::Save& Save;
  std::unique_ptr<ScnEngine> Scn;
  bool IsNxtBtnDisped = false;
  /// Whether the skip button was showing when the menu opened; closing the menu shows it again.
  bool IsSkipDisped = false;
};
