#pragma once
// MenuBox: the menu panel component on "MenuPanel". For now a shell that opens and closes the
// panel and ends a long press; the pages and the save and load screen come with the menu.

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

 private:
  AnimEngine* Engine() const;
};
