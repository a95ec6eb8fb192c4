// The scenario interpreter: reads lines from the current line on, does what each line type says
// and queues the stage commands of the lines that show something. A run ends at a line that
// needs the player, at a line that queues its own continuation, at a part end, or at a halt: a
// malformed line, a target outside the file, a missing file or a cycle of jumps, each logged with
// file and line while the menu button comes back.
#include <cassert>
#include <string>
#include <variant>

#include "persist/Save.h"
#include "platform/ContentNumber.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "scenario/GString.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnSteps.h"
#include "stage/AnimEngine.h"
#include "stage/DriverPort.h"
#include "stage/GameObjects.h"

namespace {

/// How a line leaves the run.
enum class Next { Continue, Stop };

/// One run of the interpreter over the engine's text.
class Run {
 public:
  explicit Run(ScnEngine& e) : e_(e), sv_(e.Save->sv), anim_(*e.Anim), game_(*e.GameMain) {}

  void Go() {
    for (int passed = 0;; ++passed) {
      const int ln = sv_.Ln;
      if (passed == scn::LineLimit) {
        return scn::Halt(e_, ln,
                         "passed " + std::to_string(scn::LineLimit) +
                             " lines without a line that waits: a cycle of jumps?");
      }
      if (ln < 0 || ln >= static_cast<int>(e_.text.size())) {
        return scn::Halt(
            e_, ln, "the line is outside the file (" + std::to_string(e_.text.size()) + " lines)");
      }
      const scn::ScnLine& line = e_.Statement(ln);
      if (const auto* bad = std::get_if<scn::Malformed>(&line.statement)) {
        return scn::Halt(e_, ln, bad->reason);
      }
      if (!e_.Resuming) e_.Save->IsSkipSet(ln);
      sv_.Ln = ln + 1;
      scn::LogFindings(e_, ln, line.errors);
      anim_.From(File(), ln + 1);
      commands_ = &line.commands;
      const Next next =
          std::visit([&](const auto& statement) { return Line(ln, statement); }, line.statement);
      if (next == Next::Stop) return;
    }
  }

 private:
  Next Line(int, const scn::Malformed&) { return Next::Stop; }  // halted before

  /// The name messages give the file being played; a file switch changes it.
  const std::string& File() {
    if (fileSeason_ != sv_.Season) {
      fileSeason_ = sv_.Season;
      file_ = scn::Where(e_, 0).file;
    }
    return file_;
  }

  Next Malformed(int ln, const std::string& why) {
    scn::Halt(e_, ln, why);
    return Next::Stop;
  }

  /// A background or sky picture the line names; a missing one is the line's error, though the
  /// line still plays (the stage shows no picture).
  void Picture(int ln, const std::string& name, const char* what) {
    const std::string picture = "lumoxImg/bg/" + name;
    if (e_.Res && !e_.Res->exists(picture, plat::ResourceKind::Picture))
      scn::Error(e_, ln, std::string(what) + " picture \"" + picture + "\" not found");
  }

  void Queue(const std::vector<std::string>& commands) {
    for (const std::string& c : commands) anim_.Add(c);
  }

  void ClearStage() {
    game_.ClearScn(false);
    e_.ClearFace(false);
  }

  Next Continuation() {
    anim_.Add("$0 " + std::to_string(sv_.Ln));
    return Next::Stop;
  }

  Next Line(int ln, const scn::TitleCard& card) {
    Picture(ln, card.bg, "background");
    ClearStage();
    sv_.SaveName = card.title;
    sv_.Bg.Dir = BgInfo::OneScreen;
    Queue(*commands_);
    if (card.number >= 4) {
      anim_.SkyChg(card.bg);
      anim_.Add("#40");
    }
    return Continuation();
  }

  Next Line(int ln, const scn::Background& line) {
    if (line.bg != "_") Picture(ln, line.bg, "background");
    ClearStage();
    sv_.Bg.Dir = BgInfo::OneScreen;
    Queue(*commands_);
    return Continuation();
  }

  Next Line(int ln, const scn::Faces& faces) {
    scn::PlaceFaces(e_, faces, true);
    if (faces.bad) return Malformed(ln, faces.bad->reason);
    return Next::Continue;
  }

  Next Line(int ln, const scn::Dialogue& line) {
    if (game_.SerifuWaku) game_.SerifuWaku->setActive(true);
    switch (line.kind) {
      case scn::Dialogue::Kind::Speaker:
        if (game_.TalkWaku) game_.TalkWaku->setActive(true);
        Speaker(line);
        break;
      case scn::Dialogue::Kind::Continuation:
        // The new text is revealed below what the previous line showed; the name box stays as
        // that line left it (hidden after a line without a speaker).
        if (game_.serifu) anim_.Scn = game_.serifu->text + "\n";
        break;
      case scn::Dialogue::Kind::Narration:
        if (game_.talk) game_.talk->text.clear();
        if (game_.TalkWaku) game_.TalkWaku->setActive(false);
        // No chunk will replace what the window shows: the line shows an empty text.
        if (line.noText && game_.serifu) game_.serifu->text.clear();
        break;
    }
    const int next = sv_.Ln;
    if (e_.IsSkipOk == 0 || e_.IsSkipOk == 1) e_.IsSkipOk = e_.Save->IsSkip(next - 1) ? 1 : 0;
    // A line that leads into a choice is never skippable.
    if (next < static_cast<int>(e_.text.size()) && e_.Statement(next).type == 6) e_.IsSkipOk = 0;
    e_.DispSkip(true);
    e_.LineParms = sv_.Parms;
    e_.LineParmsLn = ln;
    e_.Present(line, ln);
    return Next::Stop;
  }

  /// The name box and the text's colour and place for a speaker field other than "/".
  void Speaker(const scn::Dialogue& line) {
    int p = 0;
    std::string colorKey = line.speaker;
    if (e_.IsSkipOk != 2) {
      colorKey = line.colorKey;
      p = e_.TalkIchi(line.positionKey);
      e_.TalkDisp(line.name, colorKey, p);
    }
    if (game_.serifu) {
      game_.serifu->color = GString::GetInstance().GetChar(colorKey).ScnCol();
      game_.serifu->text.clear();
    }
    if (p >= 1 && p <= 5 && game_.RtSerifu)
      game_.RtSerifu->anchoredPosition = ScnEngine::SerifuXY[p];
  }

  Next Line(int ln, const scn::Jump& jump) { return JumpTo(ln, jump.target); }

  Next Line(int ln, const scn::Condition& c) { return JumpTo(ln, e_.JumpIf(c)); }

  Next Line(int ln, const scn::Switch& s) {
    std::string why;
    auto target = e_.JumpSwitch(s, why);
    if (!target) return Malformed(ln, why);
    return JumpTo(ln, *target);
  }

  /// A negative target goes on with the next line; one beyond the file is an error of this line.
  Next JumpTo(int ln, int target) {
    if (target >= static_cast<int>(e_.text.size())) {
      return Malformed(ln, scn::LeadsOutside("jump \"" + std::to_string(target) + "\"", target,
                                             scn::Where(e_, target).file, e_.text));
    }
    e_.ScnJump(target);
    return Next::Continue;
  }

  Next Line(int ln, const scn::Choice& line) {
    e_.Driver->DispMenuBtn(true);
    std::vector<std::string> choices;
    for (const std::string& entry : line.entries) {
      std::string choice = scn::WithLabel(entry, GString::GetInstance());
      const std::optional<scn::ChoiceEntry> read = scn::ReadChoice(choice);
      if (!read) {
        // The button is left out; the others still let the player go on.
        scn::Error(e_, ln, "choice \"" + choice + "\": not a label, \"&\" and an integer");
        continue;
      }
      if (read->num < 0 || read->num >= static_cast<int>(e_.text.size())) {
        return Malformed(ln, scn::LeadsOutside("choice \"" + entry + "\"", read->num,
                                               scn::Where(e_, read->num).file, e_.text));
      }
      choices.push_back(std::move(choice));
    }
    e_.Driver->SelectBtn(choices);
    return Next::Stop;
  }

  Next Line(int, const scn::PartEnd& end) {
    ClearStage();
    int& progress = e_.Save->SysVar[Save::Progress];
    switch (end.n) {
      case 1:
      case 3: {
        const int reached = end.n == 1 ? Save::Sc1End : Save::Sc2End;
        if (progress < reached) progress = reached;
        [[fallthrough]];
      }
      case 2: e_.Save->DataSave(); [[fallthrough]];
      case 4: e_.ToTop(0); break;
      default: assert(false && "the reader refuses other part ends");
    }
    return Next::Stop;
  }

  Next Line(int ln, const scn::FileSwitch& line) {
    // Reading the file reloads the stored read flags: keep the lines read since the last save.
    if (!e_.KeepReadFlags) e_.Save->SkipSave();
    const scn::Place from = scn::Where(e_, ln);  // the file that holds this line
    // The lines that resume a save are in no file: a reload goes on where they lead.
    const ScnEngine::HaltPoint here = e_.Resuming ? ScnEngine::HaltPoint{line.part, line.line}
                                                  : ScnEngine::HaltPoint{sv_.Season, ln};
    const std::string part = std::to_string(line.part);
    if (!e_.ReadScenario(line.part)) {
      Malformed(ln, "the scenario file of part " + part + " could not be read");
      e_.Halted = here;
      return Next::Stop;
    }
    if (line.line < 0 || line.line >= static_cast<int>(e_.text.size())) {
      scn::Halt(e_, from,
                scn::LeadsOutside("file switch to part " + part, line.line,
                                  scn::Where(e_, line.line).file, e_.text));
      e_.Halted = here;
      return Next::Stop;
    }
    sv_.Ln = line.line;
    return Next::Continue;
  }

  Next Line(int ln, const scn::Sky& line) {
    if (line.n == 2 || line.n == 3) Picture(ln, line.name, "background");
    else if (line.n == 0 || line.n == 4 || (line.n == 1 && line.name != "."))
      Picture(ln, line.name, "sky");
    ClearStage();
    e_.DispNxtBtn(false);
    Queue(*commands_);
    return Continuation();
  }

  Next Line(int ln, const scn::Scroll& line) {
    if (line.bg != ".") {
      Picture(ln, line.bg, "background");
      ClearStage();
    }
    Queue(*commands_);
    return Continuation();
  }

  ScnEngine& e_;
  SvUnit& sv_;
  AnimEngine& anim_;
  GameObjects& game_;
  int fileSeason_ = -1;
  std::string file_;
  const std::vector<std::string>* commands_ = nullptr;  ///< Of the line being played.
};

}  // namespace

void ScnEngine::ScnStart() {
  if (!Save || !Anim || !GameMain || !Driver || !World) {
    plat::logError("ScnStart: the scenario engine is not bound to a game scene");
    return;
  }
  Halted.reset();
  NoteRunStart();
  Run(*this).Go();
}

int ScnEngine::JumpIf(const scn::Condition& c) {
  const SvUnit& sv = Save->sv;
  if (c.kind != 1 && c.kind != 2) {
    scn::Warning(*this, sv.Ln - 1,
                 "条件分岐 error" + c.prm + " : " + std::to_string(c.kind) + "," +
                     (ks::ReadInt(c.indexText) ? std::to_string(c.index) : c.indexText));
    return -1;
  }
  assert(c.index >= 0 && c.index < SvUnit::FlagCount);
  const int current = c.kind == 2 ? sv.Parms[c.index] : sv.Flags[c.index];
  const bool holds = (c.op == "=" && current == c.value) || (c.op == ">" && current > c.value) ||
                     (c.op == "<" && current < c.value);
  return holds ? c.target : -1;
}

std::optional<int> ScnEngine::JumpSwitch(const scn::Switch& s, std::string& why) {
  const int v = s.kind == 1 ? Save->sv.Parms[0] : 8;
  std::size_t pick = 0;
  if (s.kind == 1 && v >= 0 && v <= 5) {
    pick = static_cast<std::size_t>(v);
  } else {
    scn::Warning(*this, Save->sv.Ln - 1,
                 "switch error (" + std::to_string(s.kind) + ") " + std::to_string(v));
  }
  if (pick >= s.entries.size()) {
    why = "the switch list has no entry " + std::to_string(pick);
    return std::nullopt;
  }
  auto target = ks::ReadInt(s.entries[pick]);
  if (!target) why = "switch entry \"" + s.entries[pick] + "\" is not a line number";
  return target;
}
