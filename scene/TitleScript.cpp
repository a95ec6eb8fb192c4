/*
 * Moves the title scene between waiting for a tap, offering choices and leaving, with TitleSelDisp
 * as the gate that drops taps. Start queues stage commands whose last entry comes back through the
 * title port as TitleStart(true), which opens that gate. TouchScreen closes it and builds the
 * choice buttons, and ClickSelect answers them. Leaving is queued on the stage as well, so the
 * curtain plays before the scene changes.
 */
#include "scene/TitleScript.h"

#include <string>
#include <vector>

#include "menu/MenuBox.h"
#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "scenario/GString.h"
#include "scene/Common.h"
#include "stage/AnimEngine.h"

namespace {

// Scene numbers of the stage command that loads a scene.
constexpr int kGameScene = 1;
constexpr int kMakingScene = 2;

void Show(plat::SceneObject* object, bool show) {
  if (object) object->setActive(show);
}

plat::SceneObject* Bind(plat::World& world, const char* name) {
  plat::SceneObject* object = world.find(name);
  if (!object) plat::logError(std::string("TitleScript: the scene has no object \"") + name + "\"");
  return object;
}

// A slot counts as holding a game when its name is not empty.
bool AnySlotFull(const Save& save) {
  for (const SvUnit& slot : save.UnitsDt)
    if (!slot.SaveName.empty()) return true;
  return false;
}

}  // namespace

TitleScript::TitleScript(::Common& cs, ::AnimEngine& ae, ::Save& save)
    : SceneBase(cs, ae), Save(&save) {
  plat::World& world = cs.world();
  PFLogo[0] = Bind(world, "KPW_Title");
  Show(PFLogo[0], false);
  TouchScreenImg = Bind(world, "TouchScreen");
  Show(TouchScreenImg, false);
  ae.Title = this;
}

TitleScript::~TitleScript() {
  // The port is emptied only while it still points here, so a controller that has registered
  // itself since keeps its place.
  if (Anim.Title == this) Anim.Title = nullptr;
}

void TitleScript::Start() {
  Common.SceneNum = 0;
  for (const char* command : {"$22 1", "#30", "$22 0", "#10", "$22 9"}) Anim.Add(command);
}

void TitleScript::TouchScreen() {
  if (TitleSelDisp) return;
  TitleSelDisp = true;
  Common.CloseMenuPanel();
  if (!TouchScreenImg || !TouchScreenImg->activeSelf()) return;
  TitleStart(false);

  const GString& table = GString::GetInstance();
  const bool noGame = !AnySlotFull(*Save);
  const bool sc2Open = Save->SysVar[::Save::Progress] >= ::Save::Sc2End;
  std::vector<std::string> entries;
  for (std::size_t k = 0; k < SelKeys.size(); ++k) {
    std::optional<std::string> label = table.Label(SelKeys[k]);
    if (!label) {
      plat::logError(std::string("TitleScript: no label \"") + SelKeys[k] +
                     "\"; its choice is left out");
      continue;
    }
    // With no saved game, entry 3 becomes "#" plus its label, and its click arrives in ClickSelect
    // as 103 instead of 3.
    const bool dark = (k == 3 && noGame) || (k == 5 && !sc2Open);
    entries.push_back(dark ? "#" + *label : *label);
  }
  Common.SelectBtn(entries);
  // TitleStart(false) above hid the menu button along with the logo, so it has to be shown again.
  Common.DispMenuBtn(true);
}

void TitleScript::ClickMenuBefore() {
  Common.CloseSelectBtn();
  TitleStart(false);
}

void TitleScript::CloseMenuAfter() { TitleStart(true); }

void TitleScript::ClickSelect(int num) {
  Common.DispMenuBtn(false);
  switch (num) {
    case 0:
      Save->ExecScn = -1;
      ShowMaking();
      return;
    case 1:
    case 2:
    case 5:
      // Choices 1 and 2 store -1 and -2, and 5 stores -3. Choice 0 also stores -1 but goes to the
      // other scene.
      Save->ExecScn = num == 5 ? -3 : -num;
      Leave(kGameScene);
      return;
    case 4:
      Save->ExecScn = 1;
      ShowMaking();
      return;
    case 3:
    case 103:
    case 105:
      if (!Common.MenuBox) break;
      if (num == 3) Common.MenuBox->OpenSave(1);
      else Common.MenuBox->OpenMenu(num == 103 ? 27 : 28);
      return;
    default:
      plat::logError("TitleScript: no title choice has the number " + std::to_string(num));
      break;
  }
  // Nothing to go to: the title waits for a tap again rather than with no way on.
  TitleStart(true);
}

void TitleScript::ShowMaking() { Leave(kMakingScene); }

void TitleScript::Leave(int scene) {
  // The queue plays in order: the curtain starts to close, 30 ticks pass, then the scene loads.
  Anim.Add("$22 3");
  Anim.Add("#30");
  Anim.Add("$23 " + std::to_string(scene));
}

void TitleScript::TitleFlash() {
  plat::SceneObject* logo = PFLogo[1];
  if (!logo) return;
  logo->setActive(true);
  if (logo->animator()) logo->animator()->play("Flash");
}

void TitleScript::TitleStart(bool show) {
  Show(PFLogo[0], show);
  Show(TouchScreenImg, show);
  Common.DispMenuBtn(show);
  TitleSelDisp = !show;
}
