// The scenario interpreter: reads lines from the current line on and lets each line's unit do
// what its type says (scenario/Statement*.cpp), queueing the stage commands of the lines that
// show something. A run ends at a line that needs the player, at a line that queues its own
// continuation, at a part end, or at a halt: a malformed line, a target outside the file, a
// missing file or a cycle of jumps, each logged with file and line while the menu button comes
// back.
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
#include "scenario/StatementUnit.h"
#include "stage/AnimEngine.h"
#include "stage/DriverPort.h"
#include "stage/GameObjects.h"

namespace {

/// One run of the interpreter over the engine's text: the loop over the lines, whose units
/// (scenario/Statement*.cpp) play them.
class Run : public scn::PlayRun {
 public:
  explicit Run(ScnEngine& engine) : PlayRun(engine) {}

  void Go() {
    for (int passed = 0;; ++passed) {
      ln = sv.Ln;
      if (passed == scn::LineLimit) {
        return scn::Halt(e, ln,
                         "passed " + std::to_string(scn::LineLimit) +
                             " lines without a line that waits: a cycle of jumps?");
      }
      if (ln < 0 || ln >= static_cast<int>(e.text.size())) {
        return scn::Halt(
            e, ln, "the line is outside the file (" + std::to_string(e.text.size()) + " lines)");
      }
      const scn::ScnLine& line = e.Statement(ln);
      if (const auto* bad = std::get_if<scn::Malformed>(&line.statement)) {
        return scn::Halt(e, ln, bad->reason);
      }
      if (!e.Resuming) e.Save->IsSkipSet(ln);
      sv.Ln = ln + 1;
      scn::LogFindings(e, ln, line.errors);
      anim.From(File(), ln + 1);
      commands = &line.commands;
      const scn::Next next = std::visit(
          [&](const auto& statement) { return scn::Play(*this, statement); }, line.statement);
      if (next == scn::Next::Stop) return;
    }
  }

 private:
  /// The name messages give the file being played; a file switch changes it.
  const std::string& File() {
    if (fileSeason_ != sv.Season) {
      fileSeason_ = sv.Season;
      file_ = scn::Where(e, 0).file;
    }
    return file_;
  }

  int fileSeason_ = -1;
  std::string file_;
};

}  // namespace

namespace scn {

PlayRun::PlayRun(ScnEngine& engine)
    : e(engine), sv(engine.Save->sv), anim(*engine.Anim), game(*engine.GameMain) {}

Next PlayRun::Malformed(const std::string& why) {
  Halt(e, ln, why);
  return Next::Stop;
}

void PlayRun::Picture(const std::string& name, const char* what) {
  const std::string picture = "lumoxImg/bg/" + name;
  if (!e.HasPicture(picture))
    Error(e, ln, std::string(what) + " picture \"" + picture + "\" not found");
}

void PlayRun::Queue() {
  for (const std::string& c : *commands) anim.Add(c);
}

Next PlayRun::Continuation() {
  anim.Add("$0 " + std::to_string(sv.Ln));
  return Next::Stop;
}

Next PlayRun::JumpTo(int target) {
  if (target >= static_cast<int>(e.text.size())) {
    return Malformed(LeadsOutside("jump \"" + std::to_string(target) + "\"", target,
                                  Where(e, target).file, e.text));
  }
  e.ScnJump(target);
  return Next::Continue;
}

}  // namespace scn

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
