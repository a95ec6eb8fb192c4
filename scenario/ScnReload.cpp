// Live reload: the scenario file of the part on screen is read again and the game goes on at its
// line with the stage as it stands. No curtain, title card or opening of the part comes back:
// only the line on screen is played again, after the face lines of its run, so that what the
// writer changed in it shows. Nothing reaches the store.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnFile.h"
#include "scenario/ScnSteps.h"
#include "stage/AnimEngine.h"
#include "stage/GameObjects.h"

namespace {

/// Why playing a line would halt before it does anything: a malformed line, or a malformed item
/// of a face line.
std::optional<std::string> Broken(const scn::ScnLine& line) {
  if (const auto* bad = std::get_if<scn::Malformed>(&line.statement)) return bad->reason;
  if (const auto* faces = std::get_if<scn::Faces>(&line.statement); faces && faces->bad)
    return faces->bad->reason;
  return std::nullopt;
}

bool IsFaceLine(const std::string& line) {
  return std::holds_alternative<scn::Faces>(scn::ReadLine(line).statement);
}

/// The first of the face lines that the run which reached line ln read just before it: the run
/// began there and read nothing else on its way, in the file as played (`played`) and as it is
/// now (`now`) alike. ln itself when there are none.
int FacesFrom(const ScnEngine::RunStart& began, int season, int ln,
              const std::vector<std::string>& played, const std::vector<std::string>& now) {
  if (began.season != season || began.ln < 0 || began.ln > ln) return ln;
  for (int k = began.ln; k < ln; ++k) {
    if (k >= static_cast<int>(played.size()) || k >= static_cast<int>(now.size()) ||
        !IsFaceLine(played[k]) || !IsFaceLine(now[k]))
      return ln;
  }
  return began.ln;
}

/// Puts the faces the run found back on the stage, then places its face lines from `from` up to
/// line ln as they read now, all without entrances.
void PlaceRunFaces(ScnEngine& e, const ScnEngine::RunStart& began, int from, int ln) {
  SvUnit& sv = e.Save->sv;
  for (int p = 0; p < SvUnit::FaceCount; ++p) e.ClearFace1(p);
  for (int p = 0; p < SvUnit::FaceCount && p < static_cast<int>(began.face.size()); ++p) {
    const std::string& face = began.face[p];
    const std::string look = p < static_cast<int>(began.flook.size()) ? began.flook[p] : "";
    if (face.empty()) continue;
    if (p == 0) {  // a record only
      sv.SetFace(0, face);
      sv.SetFlook(0, look);
    } else {
      e.SetFace(std::to_string(p) + "&" + face + look, false);
    }
  }
  for (int k = from; k < ln; ++k) {
    sv.Ln = k + 1;  // what messages about the line name
    const scn::ScnLine& line = e.Statement(k);
    scn::LogFindings(e, k, line.errors);
    scn::PlaceFaces(e, std::get<scn::Faces>(line.statement), false);
  }
}

}  // namespace

bool ScnEngine::ReloadReady() const {
  if (!Anim || !GameMain || !Save) return false;
  // A halted game waits for nothing but what the halt left playing.
  if (Halted) return Anim->Drained();
  return GameMain->NxtBtn && GameMain->NxtBtn->activeSelf();
}

bool ScnEngine::Reload() {
  if (!ReloadReady()) return false;
  SvUnit& sv = Save->sv;
  const std::optional<HaltPoint> halted = Halted;
  const int season = halted ? halted->season : sv.Season;
  std::optional<std::vector<std::string>> lines = FileLines(season + 1);
  if (!lines) return true;
  // The line on screen, or the one the game halted at; when the file got shorter, its last line
  // that waits for a tap. A halt beyond the end stays until the file has that line.
  const int onScreen = halted ? halted->ln : sv.Ln - 1;
  const int count = scn::LineCount(*lines);
  int ln = onScreen;
  if (halted && ln >= count) return true;
  if (ln >= count)
    for (ln = count - 1; ln > 0 && scn::ReadLine((*lines)[ln]).type != 4;) --ln;
  if (ln < 0) return true;
  // `text` holds the lines that were played to reach the line on screen when it holds this part.
  const bool played = !Resuming && season == sv.Season;
  const int from = played ? FacesFrom(Began, season, ln, text, *lines) : ln;
  // A line to play again that would halt the run is reported as play reports it, and nothing
  // changes.
  for (int k = from; k <= ln; ++k) {
    if (const std::optional<std::string> why = Broken(scn::ReadLine((*lines)[k]))) {
      plat::logAt(plat::LogLevel::Error, Res->displayName(ScnResourceName(season + 1)), k + 1,
                  *why + "; the game stays where it was");
      return true;
    }
  }
  bool same = played && ln == onScreen && ln < static_cast<int>(text.size());
  for (int k = from; same && k <= ln; ++k) same = text[k] == (*lines)[k];
  if (same && !halted) {
    // Another line changed: the game keeps its place and plays it when it gets there.
    text = std::move(*lines);
    return true;
  }

  DispNxtBtn(false);
  DispSkip(false);
  Anim->ClearCmd();
  if (played && ln == onScreen && ln == LineParmsLn) {
    sv.Parms = LineParms;
    // A line that goes on below the one before starts from that one's text again.
    if (GameMain->serifu)
      GameMain->serifu->text =
          LineBase.ends_with('\n') ? LineBase.substr(0, LineBase.size() - 1) : LineBase;
  }
  text = std::move(*lines);
  Resuming = false;
  sv.Season = season;
  IsSkipOk = 0;
  // The line is read again, not reached anew: marking read goes on from it as from a resumed one.
  Save->LastSkipLnum = 0;
  const RunStart began = from < ln ? Began : RunStart{};
  if (from < ln) PlaceRunFaces(*this, began, from, ln);
  sv.Ln = ln;
  KeepReadFlags = true;
  ScnStart();
  KeepReadFlags = false;
  // The run's face lines are still the ones that lead to the line: a second edit of them shows.
  if (from < ln) Began = began;
  return true;
}

void ScnEngine::NoteRunStart() {
  const SvUnit& sv = Save->sv;
  Began = Resuming ? RunStart{} : RunStart{sv.Season, sv.Ln, sv.Face, sv.Flook};
}
