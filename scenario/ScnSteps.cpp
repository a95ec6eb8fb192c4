/*
 * Gives play and the fast skip one shared way to apply a line's effects and to report trouble with
 * it. Messages about a script line get their file name and line number from Where, then go to the
 * log. The halting functions also bring the menu button back, and only the Halt that takes a line
 * index records the halt point itself. The remaining steps write straight into the save record or
 * the stage objects, so both callers leave the same state behind.
 */
#include "scenario/ScnSteps.h"

#include <cassert>
#include <limits>

#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "scenario/GString.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnFile.h"
#include "stage/DriverPort.h"
#include "stage/GameObjects.h"

namespace scn {

namespace {

constexpr int kParamMin = -2048;
constexpr int kParamMax = 2047;  // a slot keeps a parameter in 12 bits

// Zero selects the lower layout and any other number the upper one. With 3 the name box also
// moves, to x TalkX[3]; with 0 or 7 it stays where it was. Each object may be absent and is then
// passed over.
void WindowAt(GameObjects& game, int n) {
  const bool top = n != 0;
  if (game.SerifuWaku) {
    game.SerifuWaku->rect.anchoredPosition = top ? plat::Vec2{0, 310} : plat::Vec2{0, -341};
    game.SerifuWaku->rect.sizeDelta = top ? plat::Vec2{450, 150} : plat::Vec2{450, 240};
  }
  if (game.RtSerifu)
    game.RtSerifu->anchoredPosition = top ? plat::Vec2{25, -70} : plat::Vec2{25, -18};
  if (game.NxtBtn)
    game.NxtBtn->rect.anchoredPosition = top ? plat::Vec2{0, 273} : plat::Vec2{0, -460};
  // A number without a name box place moves the window only (the reader reported it).
  if (top && n >= 1 && n <= 5 && game.TalkWaku)
    game.TalkWaku->rect.anchoredPosition = {static_cast<float>(ScnEngine::TalkX[n]), 220};
}

}  // namespace

Place Where(const ScnEngine& e, int ln) {
  // The resource number is one above Season, so season 0 asks for 1; without a save record it
  // falls back to 0.
  const std::string name = ScnResourceName(e.Save ? e.Save->sv.Season + 1 : 0);
  return {e.Res ? e.Res->displayName(name) : name, ln + 1};
}

void Error(const ScnEngine& e, int ln, std::string_view why) {
  const Place at = Where(e, ln);
  plat::logAt(plat::LogLevel::Error, at.file, at.line, why);
}

void Warning(const ScnEngine& e, int ln, std::string_view why) {
  const Place at = Where(e, ln);
  plat::logAt(plat::LogLevel::Warning, at.file, at.line, why);
}

int LineCount(const std::vector<std::string>& lines) {
  // Only one trailing empty piece is dropped: {"a", ""} counts as 1, {"a", "", ""} as 2, and an
  // empty list as 0.
  return static_cast<int>(lines.size()) - (!lines.empty() && lines.back().empty() ? 1 : 0);
}

std::string LeadsOutside(std::string_view what, int target, std::string_view file,
                         const std::vector<std::string>& lines) {
  const int shown = LineCount(lines);
  return std::string(what) + " leads to line index " + std::to_string(target) + " (" +
         std::string(file) + ":" + std::to_string(static_cast<long long>(target) + 1) +
         "), outside the file (" + std::to_string(shown) + " lines)";
}

void Halt(ScnEngine& e, int ln, std::string_view why) {
  Halt(e, Where(e, ln), why);
  // While a save resumes, ln belongs to no file, so the file switch records the halt point
  // instead.
  if (e.Save && !e.Resuming) e.Halted = ScnEngine::HaltPoint{e.Save->sv.Season, ln};
}

void Halt(ScnEngine& e, const Place& where, std::string_view why) {
  plat::logAt(plat::LogLevel::Error, where.file, where.line, why);
  if (e.Driver) e.Driver->DispMenuBtn(true);
}

void HaltResume(ScnEngine& e, std::string_view why) {
  // The slot as the save and load pages number it, and the record it is stored under.
  const int slot = e.Save->ExecScn;
  plat::logError("save slot " + std::to_string(slot + 1) + " (" + SvUnit::Key(slot) +
                 "): " + std::string(why));
  if (e.Driver) e.Driver->DispMenuBtn(true);
}

void LogFindings(const ScnEngine& e, int ln, const std::vector<std::string>& errors) {
  for (const std::string& error : errors) Error(e, ln, error);
}

void ClearStage(ScnEngine& e) {
  e.GameMain->ClearScn(false);
  e.ClearFace(false);
}

/// A leading [16 n] moves the windows, a leading [14 key] recolours the texts.
void ApplyDirective(ScnEngine& e, const Directive& d) {
  GameObjects& game = *e.GameMain;
  // Any code other than 16 is taken as a recolouring by key.
  if (d.code == 16) {
    WindowAt(game, d.place);
  } else {
    const GChars& c = GString::GetInstance().GetChar(d.key);
    if (game.talk) game.talk->color = c.TalkCol();
    if (game.serifu) game.serifu->color = c.ScnCol();
  }
}

void SetFlag(ScnEngine& e, const Token& token) {
  assert(token.code == 1 && token.index >= 0 && token.index < SvUnit::FlagCount);
  e.Save->sv.Flags[token.index] = static_cast<std::uint8_t>(token.value);
}

bool ChangeParam(ScnEngine& e, const Token& token, bool logChange, std::string& why) {
  assert((token.code == 2 || token.code == 3) && token.index < SvUnit::ParmCount);
  int& parm = e.Save->sv.Parms[token.index];
  // The number may carry a sign of its own: "--5" raises by 5. A change beyond 32 bits fails.
  const long long sum =
      static_cast<long long>(parm) + static_cast<long long>(token.sign) * token.value;
  if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max()) {
    why = "parameter " + std::to_string(token.index) + " would leave the integer range";
    return false;
  }
  const int changed = static_cast<int>(sum);
  if (logChange) {
    plat::logDiagnostic("Param " + std::to_string(token.sign) + " " + std::to_string(token.value) +
                        " : " + std::to_string(parm) + " → " + std::to_string(changed));
  }
  if (changed < kParamMin || changed > kParamMax) {
    // sv.Ln already names the following line, in play and in the skip, hence the step back.
    Warning(e, e.Save->sv.Ln - 1,
            "parameter " + std::to_string(token.index) + " becomes " + std::to_string(changed) +
                ", beyond what a save keeps (-2048 to 2047)");
  }
  // A value outside the 12-bit range is still stored and counts as success; it only draws the
  // warning.
  parm = changed;
  return true;
}

void SetSysFlag(ScnEngine& e, const Token& token) {
  assert(token.code == 15);
  // An index past the end of SysFlg changes nothing and logs nothing.
  if (token.index < static_cast<int>(e.Save->SysFlg.size())) e.Save->SysFlg[token.index] = 1;
}

std::optional<int> SpeechMarkAt(ScnEngine& e, const Token& token, int ln) {
  const int p = e.TalkIchi(token.who);
  // Position 0 is accepted along with 1 to 5.
  if (p < 0 || p > 5) {
    Error(e, ln, "speech mark for " + token.who + ", who stands nowhere: nothing shown");
    return std::nullopt;
  }
  return p;
}

}  // namespace scn
