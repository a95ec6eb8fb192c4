// The fast skip: runs through the lines read before without playing them, rebuilding the state
// they leave in the save record (background, faces, flags and parameters, scene name, scroll
// page), then puts background and sky in place and sets the line the interpreter resumes at.
//
// Each passed line's unit (scenario/Statement*.cpp) leaves the effects play gives it, its stage
// commands passed through the stage in record-only mode: no pictures, no tweens. The faces on
// stage at the start stay. The skip stops at the first unread line, at a line that needs the
// player or ends or switches the part, and at a malformed line; the interpreter then plays (or
// halts at) that line.
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Sound.h"
#include "platform/World.h"
#include "scenario/GString.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnReveal.h"
#include "scenario/ScnSteps.h"
#include "scenario/StatementUnit.h"
#include "stage/AnimEngine.h"
#include "stage/DriverPort.h"
#include "stage/GameObjects.h"

namespace {

/// The skip over the engine's text: the loop over the read lines, whose units
/// (scenario/Statement*.cpp) leave what each leaves.
class Skip : public scn::SkipRun {
 public:
  explicit Skip(ScnEngine& engine) : SkipRun(engine) {}

  /// Puts the faces of the record back on stage without entrances.
  void KeepFaces() {
    std::vector<std::string> items;
    for (int p = 1; p <= 5; ++p) {
      if (!sv.FaceAt(p).empty())
        items.push_back(std::to_string(p) + "&" + sv.FaceAt(p) + sv.FlookAt(p));
    }
    e.ClearFace(false);
    std::vector<std::string> errors;
    for (const std::string& item : items) scn::PlaceFaces(e, scn::ReadFaces(item, errors), false);
  }

  /// The stop line: the first line that is not passed.
  int Run(int from) {
    ln = from;
    const int size = static_cast<int>(e.text.size());
    for (int passed = 0; passed < scn::LineLimit; ++passed) {
      if (ln < 0 || ln >= size || !e.Save->IsSkip(ln)) return ln;
      const scn::ScnLine& line = e.Statement(ln);
      // A malformed line stops the skip; the interpreter plays it next and halts there.
      if (std::holds_alternative<scn::Malformed>(line.statement)) {
        malformed_ = true;
        return ln;
      }
      commands = &line.commands;
      // As in play, the record names the line after the one being passed, which is how the
      // checks on the stage name the line in their messages; the resume line replaces it.
      sv.Ln = ln + 1;
      const std::optional<int> next = std::visit(
          [&](const auto& statement) { return scn::Skip(*this, statement); }, line.statement);
      // A target beyond the file stops at the line that jumps, which the interpreter reports.
      if (!next || *next >= size) return ln;
      scn::LogFindings(e, ln, line.errors);
      ln = *next;
    }
    scn::Error(e, ln,
               "the skip passed " + std::to_string(scn::LineLimit) + " lines: a cycle of jumps?");
    return ln;
  }

  /// Background and sky in place for the rebuilt record; the overlay it names comes back.
  void PlaceBackground() {
    BgInfo& bg = sv.Bg;
    anim.ClearOverlays();
    anim.ShowBgRecord(anim.Scroll_x);
    switch (bg.Dir) {
      case BgInfo::Pan: bg.Now = bg.Len == 1 ? 2 : 5; break;  // the view the placement shows
      case BgInfo::Wide: bg.Now = anim.Scroll_x; break;
      case BgInfo::Overlay: anim.Add("$" + bg.SkyName); break;
      default: break;
    }
  }

  /// The line the interpreter resumes at, from the stop line.
  int ResumeLine(int stop) {
    int at = stop;
    const int size = static_cast<int>(e.text.size());
    if (at < 0 || at >= size || malformed_) return at;
    const auto continues = [&](int k) {
      const auto* d = std::get_if<scn::Dialogue>(&e.Statement(k).statement);
      return d && d->kind == scn::Dialogue::Kind::Continuation;
    };
    if (e.Statement(at).type == 11) return at + 1;
    if (e.Statement(at).type == 6 && at > 0) --at;
    // A continued text resumes where it began, at most two lines earlier.
    for (int back = 0; back < 2 && at > 0 && continues(at); ++back) --at;
    return at;
  }

  /// Hands the lines passed to the scene (its backlog), but those from the resume line on,
  /// which play shows again.
  void ReportShown(int resume) {
    while (!shown_.empty() && shown_.back().ln >= resume) shown_.pop_back();
    // Lines older than the newest ones the scene keeps would only be dropped again: start at
    // the line that opens the oldest kept entry (continued lines join the entry before them).
    std::size_t from = shown_.size();
    for (std::size_t opened = 0; from > 0 && opened < e.Driver->LinesKept();) {
      if (!shown_[--from].continues) ++opened;
    }
    const GString& table = GString::GetInstance();
    for (std::size_t i = from; i < shown_.size(); ++i) {
      const auto& line = std::get<scn::Dialogue>(e.Statement(shown_[i].ln).statement);
      const bool named = line.kind == scn::Dialogue::Kind::Speaker && !line.name.empty();
      e.Driver->LinePassed(named ? table.CharName(line.name) : "", scn::ShownText(line, table),
                           shown_[i].continues);
    }
  }

  /// Puts the parameters back as they were before the resume line's tokens, which the
  /// interpreter applies again when it replays that line.
  void RestoreParms(int resume) const {
    const Before* latest = nullptr;
    for (const Before& b : recent_) {
      if (b.ln == resume && (!latest || b.order > latest->order)) latest = &b;
    }
    if (latest) sv.Parms = latest->parms;
    else if (resume == e.LineParmsLn) sv.Parms = e.LineParms;
  }

 private:
  bool malformed_ = false;  ///< The skip stopped at a malformed line.
};

}  // namespace

namespace scn {

SkipRun::SkipRun(ScnEngine& engine)
    : e(engine), sv(engine.Save->sv), anim(*engine.Anim), at_{Where(engine, 0).file, 0} {}

void SkipRun::Replay() {
  for (const std::string& c : *commands) Replay(c);
}

void SkipRun::Replay(const std::string& command) {
  at_.line = ln + 1;
  anim.RecordOnly(command, at_);
}

void SkipRun::Shown(const Dialogue& line) {
  shown_.push_back({ln, line.kind == Dialogue::Kind::Continuation});
}

void SkipRun::Remember() {
  recent_[passed_ % recent_.size()] = {ln, passed_, sv.Parms};
  ++passed_;
}

}  // namespace scn

void ScnEngine::Skipping() {
  if (!Save || !Anim || !GameMain || !Driver || !World) {
    plat::logError("Skipping: the scenario engine is not bound to a game scene");
    return;
  }
  Anim->ClearCmd();
  Anim->KillTween();
  GameMain->ClearScn(false);
  World->sound().stopVoice();
  Skip skip(*this);
  skip.KeepFaces();
  const int stop = skip.Run(Save->sv.Ln);
  skip.PlaceBackground();
  Save->sv.Ln = skip.ResumeLine(stop);
  skip.ReportShown(Save->sv.Ln);
  skip.RestoreParms(Save->sv.Ln);
  // The music of the last music command passed.
  Anim->PlayRecordedMusic();
  IsSkipOk = 0;
}
