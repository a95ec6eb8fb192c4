#pragma once
// SceneBase: the scene controller that the scene driver creates and drives (the game scene's
// GameMain, the title scene's TitleScript). The driver owns it; it keeps references to the
// driver, the driver's stage command engine and its canvas geometry, which outlive it.

class Common;
class AnimEngine;
class Vpos;

class SceneBase {
 public:
  /// Copies the driver, the engine and the driver's canvas geometry; does nothing else.
  SceneBase(::Common& cs, ::AnimEngine& ae);
  virtual ~SceneBase() = default;
  SceneBase(const SceneBase&) = delete;
  SceneBase& operator=(const SceneBase&) = delete;

  /// Once, at the end of the driver's start-up.
  virtual void Start() = 0;
  /// A press that landed outside any selected UI control.
  virtual void TouchScreen() = 0;
  /// The menu button was pressed; the menu panel opens after this.
  virtual void ClickMenuBefore() = 0;
  /// The menu panel is closing; the choice buttons come back and the panel closes after this.
  virtual void CloseMenuAfter() = 0;
  /// A choice button with jump number `num` was pressed; every choice button is gone already.
  virtual void ClickSelect(int num) = 0;

  ::Common& Common;
  ::AnimEngine& Anim;
  ::Vpos& Vpos;
};
