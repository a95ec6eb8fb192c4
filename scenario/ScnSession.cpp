// The engine's side of a game session: starting a part or resuming a slot, the synthetic
// scenario that resumes one, the taps and the skip button passed on by the game controller, the
// rules of the next-line and skip buttons, and leaving for the title.

#include <string>
#include <vector>

#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Sound.h"
#include "platform/World.h"
#include "scenario/ScnEngine.h"
#include "stage/AnimEngine.h"
#include "stage/DriverPort.h"
#include "stage/GameObjects.h"

namespace {

bool Shown(const plat::SceneObject* object) { return object && object->activeSelf(); }

}  // namespace

void ScnEngine::StartPlay() {
  SvUnit& sv = Save->sv;
  sv.ClearParms();
  bool readable = true;
  Save->Music.clear();
  if (Save->ExecScn < 0) {
    readable = ReadScenario(-Save->ExecScn - 1);
    sv.Parms[0] = 0;
  } else if (Save->ExecScn < ::Save::UnitLength) {
    sv.LoadString(Save->UnitsDt[Save->ExecScn].SaveString());
    // The music that played when the slot was saved plays again.
    Save->Music = Save->Prefs().get(::Save::MusicKey(Save->ExecScn));
    Anim->PlayRecordedMusic();
    ResumeFrom(sv);
    // The stage shows the slot's backdrop before the lines play under the closed curtain: the
    // lines of a vertical pan name no background, and those of a one-screen or wide background
    // leave the sky above it alone (a tall screen shows it).
    Anim->ShowBgRecord(sv.Bg.Now);
  } else {
    plat::logError("GameMain: no save slot " + std::to_string(Save->ExecScn) + " to resume");
    readable = false;
  }
  sv.Parms[1] = Save->SysVar[::Save::Progress];
  Save->ChangeSeason(sv.Season);
  // Nothing to play halts play where it starts; the failure has been logged once already.
  if (!readable) {
    if (Driver) Driver->DispMenuBtn(true);
    return;
  }
  ScnStart();
}

std::vector<std::string> ScnEngine::ResumeScenario(const SvUnit& sv) {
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

void ScnEngine::ResumeFrom(const SvUnit& sv) {
  IsSkipOk = 0;
  text = ResumeScenario(sv);
  Resuming = true;
}

void ScnEngine::Tap() {
  if (Shown(GameMain->NxtBtn)) {
    DispNxtBtn(false);
    DispSkip(false);
    // The voice belongs to the line it was said on.
    World->sound().stopVoice();
    Anim->ClearCmd();
    IsSkipOk = 0;
    ClearFace(true);
    World->releaseUnusedAssets();
    ScnStart();
  } else if (IsSkipOk > 0) {
    IsSkipOk = 2;
    plat::logDiagnostic("skip=2");
  }
}

void ScnEngine::SkipRead() {
  if (IsSkipOk <= 0) return;
  IsSkipOk = 2;
  DispSkip(false);
  // Hiding the next-line button ends fast reveal: the skip starts from a read line's state.
  if (Shown(GameMain->NxtBtn)) DispNxtBtn(false);
  Skipping();
  ScnStart();
}

void ScnEngine::DispNxtBtn(bool show) {
  if (GameMain->NxtBtn) GameMain->NxtBtn->setActive(show);
  if (IsSkipOk >= 0) {
    if (Driver) Driver->DispMenuBtn(show);
    if (IsSkipOk == 2) IsSkipOk = 1;
  }
}

void ScnEngine::DispSkip(bool show) {
  plat::SceneObject* skip = GameMain->BtnSkip;
  if (!skip) return;
  if (!show || IsSkipOk < 0) {
    skip->setActive(false);
    return;
  }
  if (plat::Image* image = skip->image()) {
    const bool read = IsSkipOk == 1;
    image->picture = read ? "Common/parts/skipBtn" : "Common/parts/skipBWBtn";
    image->color = read ? plat::Color{1, 1, 1, 1} : plat::Color{1, 1, 1, 0.7f};
  }
  skip->setActive(true);
}

void ScnEngine::ToTop(int) {
  DispNxtBtn(false);
  DispSkip(false);
  ClearFace(false);
  GameMain->ClearScn(false);
  Anim->Add("$22 3");
  Anim->Add("#30");
  Anim->Add("$23 0");
}
