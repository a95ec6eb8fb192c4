#pragma once
// TitleScript: the controller of the title scene, made by the scene driver when its SceneNum is 0.
//
// It opens the curtain with a short queue of stage commands, then shows the title logo, the touch
// prompt and the menu button and waits for a tap; a tap offers the six title choices (the load
// choice dark while no slot holds a game, the afterword dark until part two is finished). A
// choice hands its selection to the next scene through `Save.ExecScn` and queues the curtain, a
// wait and the scene change, or opens the load screen or a menu page. A title label missing from
// the table is logged and its choice left out; a choice number outside the table is logged and
// the title waits for a tap again. Runs in the driver's start-up, tap routing and click handlers,
// on the main thread.

#include <array>

#include "scene/SceneBase.h"
#include "stage/TitlePort.h"

class Save;

namespace plat {
class SceneObject;
}

class TitleScript : public SceneBase, public TitlePort {
 public:
  /// The label keys of the six choices, in the order they are offered ("&" and the number end
  /// each label's text).
  static constexpr std::array<const char*, 6> SelKeys{"TITLE_SEL0", "TITLE_SEL1", "TITLE_SEL2",
                                                      "TITLE_SEL3", "TITLE_SEL4", "TITLE_SEL5"};

  /// Binds the logo and the touch prompt and hides both, and fills the stage's title port.
  TitleScript(::Common& cs, ::AnimEngine& ae, ::Save& save);
  /// Leaves the stage's title port empty again.
  ~TitleScript() override;

  /// The opening: the curtain opens, then the title shows and taps count.
  void Start() override;
  /// A tap while the title waits puts the six choices on screen.
  void TouchScreen() override;
  /// The menu opens over the title: the choices go and the title hides.
  void ClickMenuBefore() override;
  /// The menu closes: the title waits for a tap again.
  void CloseMenuAfter() override;
  /// Acts on the choice with number `num` (a dark one reports its number plus 100).
  void ClickSelect(int num) override;

  /// Closes the curtain and loads the making picture viewer.
  void ShowMaking();
  /// Shows logo slot 1 and plays its "Flash" state; nothing when the slot is empty.
  void TitleFlash() override;
  /// Shows or hides the title logo, the touch prompt and the menu button; taps count while shown.
  void TitleStart(bool show) override;

  ::Save* Save = nullptr;
  /// Slot 0 is the title logo "KPW_Title"; slot 1 is what `TitleFlash` animates (empty here).
  std::array<plat::SceneObject*, 4> PFLogo{};
  plat::SceneObject* TouchScreenImg = nullptr;
  /// True while taps are ignored: during the opening, with the choices or the menu on screen.
  bool TitleSelDisp = true;

 private:
  /// Closes the curtain, waits and loads scene `scene` of the stage command that loads scenes.
  void Leave(int scene);
};
