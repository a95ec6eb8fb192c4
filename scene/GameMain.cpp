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

GameMain::GameMain(::Common& cs, ::AnimEngine& ae) : SceneBase(cs, ae), Save(::Save::Instance()) {
  Bind(cs.world());
  if (BtnSkip) {
    Vpos.SetAnchoreTop(*BtnSkip, 300, 460);
    if (BtnSkip->button()) BtnSkip->button()->addListener([this] { ClickSkipBtn(); });
  }
}

GameMain::~GameMain() = default;

void GameMain::Start() {
  Common.SceneNum = 1;
  Scn = std::make_unique<ScnEngine>();
  Scn->Init(Anim);
  SvUnit& sv = Save.sv;
  sv.ClearParms();
  bool readable = true;
  if (Save.ExecScn < 0) {
    readable = Scn->ReadScenario(-Save.ExecScn - 1);
    sv.Parms[0] = 0;
  } else if (Save.ExecScn < ::Save::UnitLength) {
    sv.LoadString(Save.UnitsDt[Save.ExecScn].SaveString());
    Scn->IsSkipOk = 0;
    Scn->text = ResumeScenario(sv);
    Scn->Resuming = true;
    // The stage shows the slot's backdrop before the lines play under the closed curtain: the
    // lines of a vertical pan name no background, and those of a one-screen or wide background
    // leave the sky above it alone (a tall screen shows it).
    Anim.ShowBgRecord(sv.Bg.Now);
  } else {
    plat::logError("GameMain: no save slot " + std::to_string(Save.ExecScn) + " to resume");
    readable = false;
  }
  sv.Parms[1] = Save.SysVar[::Save::Progress];
  Save.ChangeSeason(sv.Season);
  // Nothing to play halts play where it starts; the failure has been logged once already.
  if (!readable) {
    Common.DispMenuBtn(true);
    return;
  }
  Scn->ScnStart();
}

std::vector<std::string> GameMain::ResumeScenario(const SvUnit& sv) {
  std::vector<std::string> lines;
  const BgInfo& bg = sv.Bg;
  const std::string len = std::to_string(bg.Len), now = std::to_string(bg.Now);
  switch (bg.Dir) {
    case BgInfo::OneScreen: lines.push_back("1\t1," + sv.SaveName + "," + bg.BgName); break;
    case BgInfo::Pan: lines.push_back("11\t" + bg.SkyName + ",0," + len + "," + now); break;
    case BgInfo::Wide:
      lines.push_back("25\t" + bg.BgName + "," + now + ",9," + len + "," + sv.SaveName);
      break;
    case BgInfo::Overlay: lines.push_back("2\t" + bg.BgName + "[" + bg.SkyName + "]"); break;
    default: break;
  }
  for (int j = 0; j < SvUnit::FaceCount; ++j) {
    if (!sv.FaceAt(j).empty())
      lines.push_back("3\t" + std::to_string(j) + "&" + sv.FaceAt(j) + sv.FlookAt(j));
  }
  lines.push_back("10\t" + std::to_string(sv.Season) + "\t" + std::to_string(sv.Ln));
  return lines;
}

bool GameMain::ReloadReady() const { return Scn && !MenuOpen() && Scn->ReloadReady(); }

bool GameMain::Reload() { return Scn && !MenuOpen() && Scn->Reload(); }

bool GameMain::MenuOpen() const { return Common.MenuPanel && Common.MenuPanel->activeSelf(); }

bool GameMain::Halted() const { return Scn && Scn->Halted; }

void GameMain::TouchScreen() { ClcikNxtBtn(); }

void GameMain::ClcikNxtBtn() {
  if (NxtBtn && NxtBtn->activeSelf()) {
    DispNxtBtn(false);
    HideSkip();
    Anim.ClearCmd();
    Scn->IsSkipOk = 0;
    Scn->ClearFace(true);
    Common.world().releaseUnusedAssets();
    Scn->ScnStart();
  } else if (Scn->IsSkipOk > 0) {
    Scn->IsSkipOk = 2;
    plat::logDiagnostic("skip=2");
  }
}

void GameMain::ClickSkipBtn() {
  if (Scn->IsSkipOk <= 0) return;
  Scn->IsSkipOk = 2;
  HideSkip();
  if (NxtBtn && NxtBtn->activeSelf()) DispNxtBtn(false);
  Scn->Skipping();
  Scn->ScnStart();
}

void GameMain::DispNxtBtn(bool show) {
  if (NxtBtn) NxtBtn->setActive(show);
  if (Scn->IsSkipOk >= 0) {
    Common.DispMenuBtn(show);
    if (Scn->IsSkipOk == 2) Scn->IsSkipOk = 1;
  }
}

void GameMain::DispSkip(bool show) {
  if (!BtnSkip) return;
  if (!show || Scn->IsSkipOk < 0) {
    BtnSkip->setActive(false);
    return;
  }
  if (plat::Image* image = BtnSkip->image()) {
    const bool read = Scn->IsSkipOk == 1;
    image->picture = read ? "Common/parts/skipBtn" : "Common/parts/skipBWBtn";
    image->color = read ? plat::Color{1, 1, 1, 1} : plat::Color{1, 1, 1, 0.7f};
  }
  BtnSkip->setActive(true);
}

void GameMain::HideSkip() {
  if (BtnSkip) BtnSkip->setActive(false);
}

void GameMain::ClickMenuBefore() {
  IsNxtBtnDisped = NxtBtn && NxtBtn->activeSelf();
  IsSkipDisped = BtnSkip && BtnSkip->activeSelf();
  DispNxtBtn(false);
  HideSkip();
}

void GameMain::CloseMenuAfter() {
  if (IsNxtBtnDisped) DispNxtBtn(true);
  // The menu opened from its button, so the button was showing; at a choice no next-line
  // button brings it back, and without it the player could reach only the choices.
  Common.DispMenuBtn(true);
  if (IsSkipDisped && BtnSkip) BtnSkip->setActive(true);
}

void GameMain::ClickSelect(int num) {
  Save.sv.Ln = num;
  Scn->ScnStart();
}

void GameMain::ClearScn(bool visible) {
  if (serifu) serifu->text.clear();
  if (talk) talk->text.clear();
  if (SerifuWaku) SerifuWaku->setActive(visible);
  if (TalkWaku) TalkWaku->setActive(visible);
}

void GameMain::ToTop(int) {
  DispNxtBtn(false);
  HideSkip();
  Scn->ClearFace(false);
  ClearScn(false);
  Anim.Add("$22 3");
  Anim.Add("#30");
  Anim.Add("$23 0");
}
