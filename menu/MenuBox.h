#pragma once
// MenuBox: the menu panel component on "MenuPanel". For now a shell that opens and closes the
// panel and ends a long press; the pages and the save and load screen come with the menu. The
// scene driver gives it the scene's stage command engine, whose hooks reach the driver and the
// controllers.

#include "platform/Scene.h"

class AnimEngine;

class MenuBox : public plat::Behaviour {
 public:
  /// The panel is hidden from start-up until a page opens.
  void start() override;

  /// Shows page `num` (for now: shows the panel).
  void OpenMenu(int num);
  /// Takes the page off the screen and hides the panel.
  void CloseMenu();
  /// A press on a save slot has lasted 100 stage ticks.
  void SaveLongPress();

  int TmpSvNum = 0;
  /// The scene's stage command engine, set by the scene driver at start-up.
  AnimEngine* Anim = nullptr;
};
