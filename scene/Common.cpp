#include "scene/Common.h"

#include "menu/MenuBox.h"
#include "persist/Save.h"
#include "platform/ContentNumber.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "scenario/GString.h"
#include "scenario/ScnLine.h"
#include "scene/GameMain.h"
#include "scene/ReadingAids.h"
#include "scene/TitleScript.h"

Common::~Common() = default;

void Common::start() {
  plat::World& w = world();
  SelList.clear();
  deltaTime = 0;
  vpos = std::make_unique<::Vpos>(w);
  vpos->SetCanvasSize();
  Anim = std::make_unique<AnimEngine>();
  // The scene's controllers and its menu keep the system data the live context holds.
  ::Save& save = ::Save::Instance();
  if (SceneNum != 0) {
    auto game = std::make_unique<::GameMain>(*this, *Anim, save);
    GameMain = game.get();
    Scene = std::move(game);
  } else {
    auto title = std::make_unique<::TitleScript>(*this, *Anim, save);
    TitleScript = title.get();
    Scene = std::move(title);
  }
  Anim->Init(w, GameMain, *this, save);
  langChange_.emplace(w);
  Anim->Content = &*langChange_;

  MenuBtn = w.find("BtnMenu");
  if (MenuBtn) {
    if (MenuBtn->button()) MenuBtn->button()->addListener([this] { ClickMenuBtn(); });
    else plat::logError("Common: \"BtnMenu\" has no button");
    vpos->SetAnchoreTop(*MenuBtn, -300, 460);
    MenuBtn->setActive(false);
  } else {
    plat::logError("Common: the scene has no object \"BtnMenu\"");
  }
  MenuPanel = w.find("MenuPanel");
  MenuBox = MenuPanel ? MenuPanel->behaviour<::MenuBox>() : nullptr;
  if (MenuBox) {
    MenuBox->Anim = Anim.get();
    Anim->MenuPanel = MenuBox;
    MenuBox->save = &save;
  } else {
    plat::logError("Common: the scene has no menu panel \"MenuPanel\"");
  }
  BtnSel = w.loadTemplate("Prefabs/BtnSel");
  BtnSelDark = w.loadTemplate("Prefabs/BtnSelDark");
  GString{w.resources()};  // builds the process-wide table the first time only
  if (GameMain) Aids = std::make_unique<ReadingAids>(*this);
  Scene->Start();
}

void Common::update(float dt) {
  deltaTime += dt;
  if (deltaTime >= IntervalSec && Anim) {
    deltaTime -= IntervalSec;
    Anim->Update();
  }
  const plat::InputSnapshot& in = world().input();
  // The open backlog takes the frame's input before the desktop's keys and the taps.
  if (Aids && Aids->Update(dt, in)) return;
  if (Keys.Update(in)) return;
  if (Tapped(in) && Scene) Scene->TouchScreen();
  if (in.backKeyDown) PressBack();
}

// A tap key taps the screen where no control is, whatever a press selected before. A press that
// selected a button is no tap, even when the button's click in this same frame (a quick click
// after an idle wait) took the button and so the selection away.
bool Common::Tapped(const plat::InputSnapshot& in) const {
  return (in.pointerDown && !world().eventSystem().pressSelected()) || in.tapKeyDown;
}

void Common::onScreenResize() {
  if (!vpos) return;
  const int oldOftY = vpos->OftY;
  vpos->SetCanvasSize();
  const float shift = static_cast<float>(vpos->OftY - oldOftY);
  for (plat::SceneObject* top : {MenuBtn, GameMain ? GameMain->BtnSkip : nullptr})
    if (top) top->rect.anchoredPosition.y += shift;
}

void Common::PressBack() {
  for (plat::SceneObject* object : {MenuBtn, world().find("CloseBtn")})
    if (plat::pressShownButton(object)) return;
}

void Common::onDisable() {
  // GameMain::Start sets SceneNum to 1, so leaving a game scene saves and leaving the title scene,
  // where it is 0, does not.
  if (SceneNum == 1) Save::Instance().DataSave();
}

// A press being timed needs its ticks on time, though the pointer that holds it sends nothing.
bool Common::idle() const {
  return !Anim || (Anim->Drained() && !Anim->TimingPress() && !(Aids && Aids->Busy()));
}

bool Common::MenuOpen() const { return MenuPanel && MenuPanel->activeSelf(); }

void Common::DispMenuBtn(bool show) {
  if (MenuBtn) MenuBtn->setActive(show);
}

void Common::LinePassed(const std::string& speaker, const std::string& text, bool continues) {
  if (Aids) Aids->Log.Passed(speaker, text, continues);
}

std::size_t Common::LinesKept() const { return Aids ? Backlog::Capacity : 0; }

void Common::PartStarted() {
  if (Aids) Aids->PartStarted();
}

void Common::OpenBacklog() {
  if (Aids) Aids->OpenBacklog();
}

void Common::ToggleAuto() {
  if (Aids) Aids->SetAuto(!Aids->Auto.On());
}

void Common::ClickMenuBtn() {
  if (Aids) Aids->SetAuto(false);
  // The screen before the menu covers it: what a save made from this menu shows of its slot.
  if (MenuBox)
    MenuBox->ScreenAtOpen =
        GameMain ? world().screenPicture(::MenuBox::SlotPictureWidth) : std::nullopt;
  DispMenuBtn(false);
  DispSelect(false);
  Scene->ClickMenuBefore();
  if (MenuBox) MenuBox->OpenMenu(SceneNum);
}

void Common::CloseMenuPanel() {
  // The menu button is not shown here; in the game scene it returns with the next-line button
  // through DispNxtBtn.
  Scene->CloseMenuAfter();
  DispSelect(true);
  if (MenuBox) MenuBox->CloseMenu();
}

void Common::SelectBtn(const std::vector<std::string>& jmps) {
  plat::World& w = world();
  plat::SceneObject* canvas = w.find("Canvas");
  if (!canvas) {
    plat::logError("Common: the scene has no object \"Canvas\" for the choice buttons");
    return;
  }
  std::vector<scn::ChoiceEntry> choices;
  for (const std::string& entry : jmps) {
    if (auto choice = scn::ReadChoice(entry)) choices.push_back(std::move(*choice));
    else plat::logError("choice \"" + entry + "\": not a label, \"&\" and an integer");
  }
  if (choices.empty()) return;
  // Auto-forward never takes a choice for the player.
  if (Aids) Aids->SetAuto(false);
  // The column is centred on y = 105 with 94 between neighbours; x is the button's index.
  const int n = static_cast<int>(choices.size());
  const int top = (94 * n - 94) / 2 + 105;
  for (int k = 0; k < n; ++k) {
    const scn::ChoiceEntry& choice = choices[k];
    const auto& templ = choice.dark ? BtnSelDark : BtnSel;
    if (!templ) continue;  // the missing template was logged when it was loaded
    plat::Vec3 position{static_cast<float>(k), static_cast<float>(top - 94 * k), 0};
    plat::SceneObject& button = w.instantiate(*templ, position, canvas);
    SelList.push_back(&button);
    if (plat::Text* label = button.firstTextInChildren()) label->text = choice.label;
    if (button.button()) {
      const int num = choice.num;
      button.button()->addListener([this, num, label = choice.label] {
        if (Aids) Aids->Log.Chosen(label);
        SelBtnClick(num);
      });
    } else {
      plat::logError("Common: the choice button template has no button");
    }
  }
}

void Common::DispSelect(bool disp) {
  for (plat::SceneObject* button : SelList) button->setActive(disp);
}

void Common::CloseSelectBtn() {
  for (plat::SceneObject* button : SelList) world().destroy(*button);
  // Emptied at once so that DispSelect cannot reach the destroyed buttons.
  SelList.clear();
}

// The old buttons go before the controller continues, since the scenario may put up a new choice
// in SelList that a later close would destroy.
void Common::SelBtnClick(int num) {
  // Destroying the button whose click runs is safe: it is hidden now and freed at frame end.
  CloseSelectBtn();
  Scene->ClickSelect(num);
}
