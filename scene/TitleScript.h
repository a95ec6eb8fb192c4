#pragma once
// TitleScript: the controller of the title scene. For now a shell that the driver can build and
// drive; the title presentation and its choices come with the title scene.

#include "scene/SceneBase.h"

class TitleScript : public SceneBase {
 public:
  using SceneBase::SceneBase;

  void Start() override {}
  void TouchScreen() override {}
  void ClickMenuBefore() override {}
  void CloseMenuAfter() override {}
  void ClickSelect(int num) override { (void)num; }

  /// The flash effect of the title logo (stage command 22, sub 5 and 8).
  void TitleFlash();
  /// Shows or hides the title, the touch prompt and the menu button (stage command 22, sub 9).
  void TitleStart(bool show);
};
