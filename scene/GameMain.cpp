/*
 * Turns the driver's calls into calls on the scenario engine, which exists only from Start on: the
 * reload and halt queries answer false before that, while the click and menu handlers need Start
 * to have run. ClickMenuBefore and CloseMenuAfter work as a pair through the two flags kept
 * between them.
 */
#include "scene/GameMain.h"

#include <algorithm>
#include <string>

#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "scenario/ScnEngine.h"
#include "scene/Common.h"
#include "stage/AnimEngine.h"
#include "stage/Vpos.h"

GameMain::GameMain(::Common& cs, ::AnimEngine& ae, ::Save& save) : SceneBase(cs, ae), Save(save) {
  Bind(cs.world());
  if (BtnSkip) {
    Vpos.SetAnchoreTop(*BtnSkip, 300, 460);
    if (BtnSkip->button()) BtnSkip->button()->addListener([this] { ClickSkipBtn(); });
  }
}

GameMain::~GameMain() = default;

void GameMain::Start() {
  // The driver builds this controller for any SceneNum but 0, yet its onDisable stores the save
  // data only at exactly 1.
  Common.SceneNum = 1;
  Scn = std::make_unique<ScnEngine>();
  Scn->Init(Anim, Save);
  Scn->StartPlay();
}

bool GameMain::ReloadReady() const { return Scn && !Common.MenuOpen() && Scn->ReloadReady(); }

bool GameMain::Reload() { return Scn && !Common.MenuOpen() && Scn->Reload(); }

bool GameMain::Halted() const { return Scn && Scn->Halted; }

bool GameMain::WaitsForTap() const { return NxtBtn && NxtBtn->activeSelf(); }

void GameMain::TouchScreen() { ClcikNxtBtn(); }

void GameMain::ClcikNxtBtn() { Scn->Tap(); }

void GameMain::ClickSkipBtn() { Scn->SkipRead(); }

void GameMain::ClickMenuBefore() {
  // Both flags are read before the hiding calls below, which would otherwise leave them false.
  IsNxtBtnDisped = WaitsForTap();
  IsSkipDisped = BtnSkip && BtnSkip->activeSelf();
  Scn->DispNxtBtn(false);
  Scn->DispSkip(false);
}

void GameMain::CloseMenuAfter() {
  if (IsNxtBtnDisped) Scn->DispNxtBtn(true);
  // The menu opened from its button, so the button was showing; at a choice no next-line
  // button brings it back, and without it the player could reach only the choices.
  Common.DispMenuBtn(true);
  if (IsSkipDisped && BtnSkip) BtnSkip->setActive(true);
}

void GameMain::ClickSelect(int num) {
  // The line number goes in first, so that ScnStart finds it.
  Save.sv.Ln = num;
  Scn->ScnStart();
}
