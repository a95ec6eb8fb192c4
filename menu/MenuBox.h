#pragma once
// MenuBox: the menu panel component on "MenuPanel" in the title and the game scene.
//
// It shows one page of the menu definition file at a time (built by `BdyEngine` from the pure
// page builder in MenuDef), carries out the menu actions of its buttons (`Click`), and shows the
// save and load screen with its ten slot boxes, short presses and long presses. The scene driver
// gives it the stage command engine, whose ports reach the driver, the title, the scenario
// engine and the content manager, and makes it the engine's menu panel port.
// Runs in click and pointer handlers and in the stage tick (long press), on the main thread.
// A fault in the menu file is logged with file, page and line; the page ends there and the
// panel still opens with its close button.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menu/MenuDef.h"
#include "menu/SettingsDraft.h"
#include "platform/Scene.h"
#include "stage/MenuPanelPort.h"

namespace plat {
struct Template;
}

class AnimEngine;
class Save;

/// Menu actions of the game scene's page beyond the game's own: the backlog page and
/// auto-forward on or off. The title scene's menu only closes for them.
inline constexpr int kBacklogAction = 45;
inline constexpr int kAutoForwardAction = 46;

class MenuBox : public plat::Behaviour, public MenuPanelPort {
 public:
  /// Start-up: reads the menu file, binds the panel, the close button and the templates, and
  /// hides the panel.
  void start() override;
  /// Reads the menu file into `Def` (again, after a live reload changed it); a missing file is
  /// logged and leaves no page.
  void ReadDef();

  /// Shows page num in a panel set back to 720 × 200.
  void OpenMenu(int num);
  /// Takes the page off the screen and hides the panel.
  void CloseMenu();
  /// Shows or hides the panel and its close button together.
  void DispMenuPanel(bool show);
  /// Places the panel and its close button for a page of height y.
  void SetMenuPos(float y);
  /// Creates one object of the page at the next place among the panel's children; nullptr when
  /// the template is missing (logged when it was loaded).
  plat::SceneObject* AddObj(const std::shared_ptr<const plat::Template>& templ);
  /// Builds page num under the panel and returns its height.
  float BdyEngine(int num);
  /// Carries out menu action num.
  void Click(int num);
  /// Opens web page `addr` with `tag` in the browser and closes the panel.
  void httpAccsess(const std::string& addr, const std::string& tag);

  /// The save screen (arg 0, head page 7) or the load screen (head page 10).
  void OpenSave(int arg);
  /// Press handler of slot num's box.
  void SaveMdown(int num);
  /// Release handler of every slot box.
  void SaveMup();
  /// A press on a full slot has lasted 100 stage ticks: the slot's options page.
  void SaveLongPress() override;
  /// A short press on slot num.
  void SaveClick(int num);

  /// The web page base URL (a setting; the application sets it before the first scene).
  static std::string WebUrl;

  /// The scene's stage command engine, set by the scene driver at start-up.
  AnimEngine* Anim = nullptr;
  /// The menu definition file: `Def.Menu` its lines, `Def.InArr` the start line of each page.
  MenuDef Def;
  /// What messages call the menu file ("KPW_menu.txt" from a story folder).
  std::string FileName;
  int LastNum = -1;
  int LastSvLn = -1;
  std::string TmpSvName;
  int TmpSvNum = 0;
  int SiblingIndex = 0;
  std::vector<plat::SceneObject*> MenuList;
  plat::SceneObject* CloseBtn = nullptr;
  plat::SceneObject* MenuPanel = nullptr;
  std::shared_ptr<const plat::Template> MbTitle, MbText, MbButton, MbOk, MbOkCancel, SaveBox;
  ::Save* save = nullptr;
  /// What the settings page shows and changes until OK keeps it.
  SettingsDraft Draft;
  /// What the screen showed when the menu opened during play (PNG bytes): the picture a save
  /// gives its slot.
  std::optional<std::string> ScreenAtOpen;
  /// How wide, in pixels, a slot's picture is taken.
  static constexpr int SlotPictureWidth = 96;

 private:
  /// Opens a page from an action: builds it, places the panel and shows it (no resizing).
  void OpenPage(int num);
  /// Action 0: the driver closes the menu and tells the controller.
  void Close();
  /// Destroys the page's objects and empties the list.
  void ClearPage();
  /// Stacks the shown children of the panel top to bottom and fits the panel's height to them.
  void Arrange();
  /// Whether slot num is in range and holds a game.
  bool Full(int num) const;
  /// Shows slot num's picture at the left of its box's button.
  void ShowSlotPicture(plat::SceneObject& button, int num, const std::string& png);
  /// Saves the game into slot num, at the line the scene's play names, and confirms it.
  void SaveInto(int num);
  /// Sets the language and leaves for the loading scene, which fetches its content.
  void ChangeLang(const char* lang);
};
