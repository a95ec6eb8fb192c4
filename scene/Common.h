#pragma once
// Common: the scene driver on "Main Camera" of every scene that plays stage commands.
//
// At start it builds the canvas geometry, the stage command engine and the scene controller
// (GameMain when SceneNum is not 0, else TitleScript), binds the menu button and the menu panel,
// and starts the controller. Every frame it gathers time in a single-precision accumulator and
// runs at most one 0.023 s stage tick, then passes a press that selected no UI control, or a tap
// key, to the controller; the back key presses the menu button or the menu's close button. It
// owns the choice buttons on screen and is the driver port of the stage command engine; it fills
// the engine's menu panel and content ports with the scene's menu panel and the language change.
// A choice entry that is not a label, "&" and an integer is logged and gets no button. Main
// thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/LangChange.h"
#include "platform/Scene.h"
#include "scene/PlayerKeys.h"
#include "scene/ReadingAids.h"
#include "scene/SceneBase.h"
#include "stage/AnimEngine.h"
#include "stage/DriverPort.h"
#include "stage/Vpos.h"

namespace plat {
struct InputSnapshot;
struct Template;
}  // namespace plat

class GameMain;
class TitleScript;
class MenuBox;

class Common : public plat::Behaviour, public DriverPort {
 public:
  explicit Common(int sceneNum = 0) : SceneNum(sceneNum) {}
  ~Common() override;

  void start() override;
  void update(float dt) override;
  void onDisable() override;
  /// A screen of a new shape gets the canvas a start on it would choose; the controls placed
  /// from the top follow the new offset.
  void onScreenResize() override;
  /// Idle when the queue is drained, no wait runs and no long press is being timed (headless
  /// runs stop on it).
  bool idle() const override;

  /// Shows or hides the menu button.
  void DispMenuBtn(bool show) override;
  /// Click handler of the menu button.
  void ClickMenuBtn();
  /// The back key: presses the menu button when it is shown, else the close button of an open
  /// menu page ("CloseBtn"); nothing when neither is shown.
  void PressBack();
  /// Whether the frame taps the screen: a tap key, or a press that selected no UI control.
  bool Tapped(const plat::InputSnapshot& in) const;
  /// Whether the menu panel is open.
  bool MenuOpen() const;
  /// Closes the menu: the controller hears of it, the choice buttons come back, the panel closes.
  void CloseMenuPanel() override;
  /// One choice button per well-formed entry ("label&number"; "#label" takes the dark button
  /// and adds 100 to the number), centred on y = 105 with 94 between neighbours.
  void SelectBtn(const std::vector<std::string>& jmps) override;
  /// Shows or hides every choice button on screen.
  void DispSelect(bool disp);
  /// Destroys every choice button.
  void CloseSelectBtn();
  /// Click handler behind every choice button.
  void SelBtnClick(int num);

  // The backlog and auto-forward of the game scene; nothing in the title scene.
  void LinePassed(const std::string& speaker, const std::string& text, bool continues) override;
  std::size_t LinesKept() const override;
  void PartStarted() override;
  void OpenBacklog() override;
  void ToggleAuto() override;

  static constexpr float IntervalSec = AnimEngine::IntervalSec;

  int SceneNum = 0;
  std::unique_ptr<::Vpos> vpos;
  std::unique_ptr<AnimEngine> Anim;
  std::unique_ptr<SceneBase> Scene;
  ::GameMain* GameMain = nullptr;
  ::TitleScript* TitleScript = nullptr;
  float deltaTime = 0;
  plat::SceneObject* MenuBtn = nullptr;
  plat::SceneObject* MenuPanel = nullptr;
  ::MenuBox* MenuBox = nullptr;
  std::vector<plat::SceneObject*> SelList;
  std::shared_ptr<const plat::Template> BtnSel;
  std::shared_ptr<const plat::Template> BtnSelDark;
  /// The skip keys, the right click and the hidden window.
  PlayerKeys Keys{*this};
  /// The game scene's backlog and auto-forward; none in the title scene.
  std::unique_ptr<ReadingAids> Aids;

 private:
  std::optional<LangChange> langChange_;
};
