// The fast skip: runs through the lines read before without playing them, rebuilding the state
// they leave in the save record (background, faces, flags and parameters, scene name, scroll
// page), then puts background and sky in place and sets the line the interpreter resumes at.
//
// Each passed line has the effects play gives it, through the same stage commands, without
// pictures and tweens. The faces on stage at the start stay. The skip stops at the first unread
// line, at a line that needs the player or ends or switches the part, and at a malformed line;
// the interpreter then plays (or halts at) that line.
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "scenario/GString.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnReveal.h"
#include "scenario/ScnSteps.h"
#include "stage/AnimEngine.h"
#include "stage/DriverPort.h"
#include "stage/GameObjects.h"

namespace {

class Skip {
 public:
  explicit Skip(ScnEngine& e) : e_(e), sv_(e.Save->sv), bg_(e.Save->sv.Bg), anim_(*e.Anim) {}

  /// Puts the faces of the record back on stage without entrances.
  void KeepFaces() {
    std::vector<std::string> items;
    for (int p = 1; p <= 5; ++p) {
      if (!sv_.FaceAt(p).empty())
        items.push_back(std::to_string(p) + "&" + sv_.FaceAt(p) + sv_.FlookAt(p));
    }
    e_.ClearFace(false);
    std::vector<std::string> errors;
    for (const std::string& item : items) scn::PlaceFaces(e_, scn::ReadFaces(item, errors), false);
  }

  /// The stop line: the first line that is not passed.
  int Run(int ln) {
    const int size = static_cast<int>(e_.text.size());
    for (int passed = 0; passed < scn::LineLimit; ++passed) {
      if (ln < 0 || ln >= size || !e_.Save->IsSkip(ln)) return ln;
      const scn::ScnLine& line = e_.Statement(ln);
      // A malformed line stops the skip; the interpreter plays it next and halts there.
      if (std::holds_alternative<scn::Malformed>(line.statement)) {
        malformed_ = true;
        return ln;
      }
      commands_ = &line.commands;
      // As in play, the record names the line after the one being passed, which is how the
      // checks on the stage name the line in their messages; the resume line replaces it.
      sv_.Ln = ln + 1;
      const std::optional<int> next =
          std::visit([&](const auto& statement) { return Pass(ln, statement); }, line.statement);
      // A target beyond the file stops at the line that jumps, which the interpreter reports.
      if (!next || *next >= size) return ln;
      scn::LogFindings(e_, ln, line.errors);
      ln = *next;
    }
    scn::Error(e_, ln,
               "the skip passed " + std::to_string(scn::LineLimit) + " lines: a cycle of jumps?");
    return ln;
  }

  /// Background and sky in place for the rebuilt record; the overlay it names comes back.
  void PlaceBackground() {
    anim_.ClearOverlays();
    anim_.ShowBgRecord(anim_.Scroll_x);
    switch (bg_.Dir) {
      case BgInfo::Pan: bg_.Now = bg_.Len == 1 ? 2 : 5; break;  // the view the placement shows
      case BgInfo::Wide: bg_.Now = anim_.Scroll_x; break;
      case BgInfo::Overlay: anim_.Add("$" + bg_.SkyName); break;
      default: break;
    }
  }

  /// The line the interpreter resumes at, from the stop line.
  int ResumeLine(int ln) {
    const int size = static_cast<int>(e_.text.size());
    if (ln < 0 || ln >= size || malformed_) return ln;
    const auto continues = [&](int k) {
      const auto* d = std::get_if<scn::Dialogue>(&e_.Statement(k).statement);
      return d && d->kind == scn::Dialogue::Kind::Continuation;
    };
    if (e_.Statement(ln).type == 11) return ln + 1;
    if (e_.Statement(ln).type == 6 && ln > 0) --ln;
    // A continued text resumes where it began, at most two lines earlier.
    for (int back = 0; back < 2 && ln > 0 && continues(ln); ++back) --ln;
    return ln;
  }

  /// Hands the lines passed to the scene (its backlog), but those from the resume line on,
  /// which play shows again.
  void ReportShown(int resume) {
    while (!shown_.empty() && shown_.back().ln >= resume) shown_.pop_back();
    for (const Passed& p : shown_) e_.Driver->LinePassed(p.speaker, p.text, p.continues);
  }

  /// Puts the parameters back as they were before the resume line's tokens, which the
  /// interpreter applies again when it replays that line.
  void RestoreParms(int resume) const {
    const Before* latest = nullptr;
    for (const Before& b : recent_) {
      if (b.ln == resume && (!latest || b.order > latest->order)) latest = &b;
    }
    if (latest) sv_.Parms = latest->parms;
    else if (resume == e_.LineParmsLn) sv_.Parms = e_.LineParms;
  }

 private:
  /// The parameters before a dialogue line's tokens, for the last few dialogue lines passed.
  struct Before {
    int ln = -1;
    int order = 0;
    std::array<int, SvUnit::ParmCount> parms{};
  };

  /// A dialogue line passed, as its window would have shown it.
  struct Passed {
    int ln = 0;
    std::string speaker, text;
    bool continues = false;
  };

  void Shown(int ln, const scn::Dialogue& line) {
    const GString& table = GString::GetInstance();
    const bool continues = line.kind == scn::Dialogue::Kind::Continuation;
    const bool named = line.kind == scn::Dialogue::Kind::Speaker && !line.name.empty();
    shown_.push_back(
        {ln, named ? table.CharName(line.name) : "", scn::ShownText(line, table), continues});
  }

  void Remember(int ln) {
    recent_[passed_ % recent_.size()] = {ln, passed_, sv_.Parms};
    ++passed_;
  }

  void ClearStage() {
    e_.GameMain->ClearScn(false);
    e_.ClearFace(false);
  }

  /// What the stage commands of the line being passed leave behind.
  void Rebuild(int ln) {
    for (const std::string& c : *commands_) scn::Rebuild(e_, c, ln);
  }

  // What each line leaves behind: the line to go on with, or nothing to stop at it.
  std::optional<int> Pass(int, const scn::Malformed&) { return std::nullopt; }

  std::optional<int> Pass(int ln, const scn::TitleCard& card) {
    ClearStage();
    sv_.SaveName = card.title;
    bg_.Dir = BgInfo::OneScreen;
    Rebuild(ln);
    if (card.number >= 4) anim_.SkyChg(card.bg);
    return ln + 1;
  }

  std::optional<int> Pass(int ln, const scn::Background&) {
    ClearStage();
    bg_.Dir = BgInfo::OneScreen;
    Rebuild(ln);
    return ln + 1;
  }

  std::optional<int> Pass(int ln, const scn::Faces& faces) {
    if (faces.bad) return std::nullopt;
    scn::PlaceFaces(e_, faces, false);
    return ln + 1;
  }

  std::optional<int> Pass(int ln, const scn::Dialogue& line) {
    if (line.bad) return std::nullopt;
    Remember(ln);
    Shown(ln, line);
    if (line.directive) scn::ApplyDirective(e_, *line.directive);
    for (const scn::Token& token : line.tokens) {
      switch (static_cast<ScnEngine::EfCmd>(token.code)) {
        case ScnEngine::EfCmd::Flag: scn::SetFlag(e_, token); break;
        case ScnEngine::EfCmd::Param:
        case ScnEngine::EfCmd::H: {
          std::string why;
          if (!scn::ChangeParam(e_, token, false, why)) return std::nullopt;
          break;
        }
        case ScnEngine::EfCmd::Wait: break;
        case ScnEngine::EfCmd::M: scn::SpeechMarkAt(e_, token, ln); break;
        case ScnEngine::EfCmd::N:
          // The line cannot be skipped: the skip stops at it (tokens after it are not applied).
          e_.IsSkipOk = -1;
          e_.Driver->DispMenuBtn(false);
          e_.DispSkip(false);
          return std::nullopt;
        case ScnEngine::EfCmd::SysF: scn::SetSysFlag(e_, token); break;
        default: scn::Rebuild(e_, "$" + token.inner, ln); break;
      }
    }
    return ln + 1;
  }

  std::optional<int> Pass(int ln, const scn::Jump& jump) {
    return jump.target < 0 ? ln + 1 : jump.target;
  }

  // A choice needs the player; a part end or file switch is left to the interpreter.
  std::optional<int> Pass(int, const scn::Choice&) { return std::nullopt; }
  std::optional<int> Pass(int, const scn::PartEnd&) { return std::nullopt; }
  std::optional<int> Pass(int, const scn::FileSwitch&) { return std::nullopt; }

  std::optional<int> Pass(int ln, const scn::Condition& c) {
    // A target of 0 does not jump during the skip.
    const int target = e_.JumpIf(c);
    return target >= 1 ? target : ln + 1;
  }

  std::optional<int> Pass(int ln, const scn::Switch& s) {
    std::string why;
    auto target = e_.JumpSwitch(s, why);
    if (!target) return std::nullopt;
    return *target < 0 ? ln + 1 : *target;
  }

  std::optional<int> Pass(int ln, const scn::Sky&) {
    ClearStage();
    Rebuild(ln);
    return ln + 1;
  }

  std::optional<int> Pass(int ln, const scn::Scroll& line) {
    if (line.bg != ".") ClearStage();
    Rebuild(ln);
    return ln + 1;
  }

  ScnEngine& e_;
  SvUnit& sv_;
  BgInfo& bg_;
  AnimEngine& anim_;
  // Resuming steps back at most three lines (a choice's question, two continuations).
  std::array<Before, 4> recent_{};
  int passed_ = 0;
  std::vector<Passed> shown_;
  bool malformed_ = false;                              ///< The skip stopped at a malformed line.
  const std::vector<std::string>* commands_ = nullptr;  ///< Of the line being passed.
};

}  // namespace

void ScnEngine::Skipping() {
  if (!Save || !Anim || !GameMain || !Driver || !World) {
    plat::logError("Skipping: the scenario engine is not bound to a game scene");
    return;
  }
  Anim->ClearCmd();
  Anim->KillTween();
  GameMain->ClearScn(false);
  Skip skip(*this);
  skip.KeepFaces();
  const int stop = skip.Run(Save->sv.Ln);
  skip.PlaceBackground();
  Save->sv.Ln = skip.ResumeLine(stop);
  skip.ReportShown(Save->sv.Ln);
  skip.RestoreParms(Save->sv.Ln);
  IsSkipOk = 0;
}
