#include "scene/GameMain.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Utf8.h"
#include "platform/World.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnFile.h"
#include "scenario/TextCodec.h"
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
  Common.SceneNum = 1;
  Scn = std::make_unique<ScnEngine>();
  Scn->Init(Anim, Save);
  Scn->StartPlay();
}

bool GameMain::Reload() {
  if (!Scn || !Scn->Res) return false;
  // A halted game waits for nothing but the menu and what the halt left playing.
  const std::optional<ScnEngine::HaltPoint> halted = Scn->Halted;
  const bool menuOpen = Common.MenuPanel && Common.MenuPanel->activeSelf();
  if (halted ? menuOpen || !Anim.Drained() : !NxtBtn || !NxtBtn->activeSelf()) return false;
  const plat::Resources& res = *Scn->Res;
  SvUnit& sv = Save.sv;
  const int season = halted ? halted->season : sv.Season;
  const int fileNumber = season + 1;
  const std::string name = ScnResourceName(fileNumber);
  const std::string shown = res.displayName(name);
  const std::optional<std::string> packed = res.load(name, plat::ResourceKind::Text);
  std::string error = "the scenario file is missing";
  const std::optional<ScnDecoded> decoded =
      packed ? DecodeScnFile(*packed, fileNumber, error) : std::nullopt;
  if (!decoded) {
    plat::logAt(plat::LogLevel::Error, shown, 1, error);
    return true;
  }
  const std::vector<std::string> lines = SplitLines(plat::wellFormedUtf8(decoded->bytes));
  // The line on screen, or the one the game halted at; when the file got shorter, its last line
  // that waits for a tap (the empty piece after a final line feed is no line). A halt beyond the
  // end stays until the file has that line.
  const int onScreen = halted ? halted->ln : sv.Ln - 1;
  const int count = static_cast<int>(lines.size()) - (lines.back().empty() ? 1 : 0);
  int ln = onScreen;
  if (halted && ln >= count) return true;
  if (ln >= count)
    for (ln = count - 1; ln > 0 && scn::ReadLine(lines[ln]).type != 4;) --ln;
  if (ln < 0) return true;
  // A line that would halt the run is reported as play reports it, and nothing changes.
  if (const scn::ScnLine line = scn::ReadLine(lines[ln]);
      const auto* bad = std::get_if<scn::Malformed>(&line.statement)) {
    plat::logAt(plat::LogLevel::Error, shown, ln + 1,
                bad->reason + "; the game stays where it was");
    return true;
  }
  if (ln == onScreen && ln == Scn->LineParmsLn) sv.Parms = Scn->LineParms;
  sv.Season = season;
  sv.Ln = ln;
  Scn->DispNxtBtn(false);
  Scn->DispSkip(false);
  Anim.ClearCmd();
  // The record's faces go into the resume lines before the stage is cleared of them.
  Scn->ResumeFrom(sv);
  Scn->ClearFace(false);
  Scn->KeepReadFlags = true;
  Save.ChangeSeason(sv.Season);
  Scn->ScnStart();
  return true;
}

bool GameMain::Halted() const { return Scn && Scn->Halted; }

void GameMain::TouchScreen() { ClcikNxtBtn(); }

void GameMain::ClcikNxtBtn() { Scn->Tap(); }

void GameMain::ClickSkipBtn() { Scn->SkipRead(); }

void GameMain::ClickMenuBefore() {
  IsNxtBtnDisped = NxtBtn && NxtBtn->activeSelf();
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
  Save.sv.Ln = num;
  Scn->ScnStart();
}
