// The lines that end the part or switch to another: the part end raises the progress, saves and
// returns to the title; the file switch reads another part's scenario and goes on there. The skip
// leaves both to the interpreter.
#include <cassert>

#include "persist/Save.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnSteps.h"
#include "scenario/StatementUnit.h"
#include "stage/DriverPort.h"

namespace scn {

// Part end line.

Next Play(PlayRun& run, const PartEnd& end) {
  ScnEngine& e = run.e;
  ClearStage(e);
  int& progress = e.Save->SysVar[Save::Progress];
  switch (end.n) {
    case 1:
    case 3: {
      const int reached = end.n == 1 ? Save::Sc1End : Save::Sc2End;
      if (progress < reached) progress = reached;
      [[fallthrough]];
    }
    case 2: e.Save->DataSave(); [[fallthrough]];
    case 4: e.ToTop(0); break;
    default: assert(false && "the reader refuses other part ends");
  }
  return Next::Stop;
}

// The part end happens once, when the interpreter plays it.
std::optional<int> Skip(SkipRun&, const PartEnd&) { return std::nullopt; }

void Lint(LintRun&, const PartEnd&, Flow&) {}

// File switch line.

Next Play(PlayRun& run, const FileSwitch& line) {
  ScnEngine& e = run.e;
  // Reading the file reloads the stored read flags: keep the lines read since the last save.
  if (!e.KeepReadFlags) e.Save->SkipSave();
  const Place from = Where(e, run.ln);  // the file that holds this line
  // The lines that resume a save are in no file: a reload goes on where they lead, and a halt
  // names the slot and its saved line in the file's terms.
  const bool resuming = e.Resuming;
  const ScnEngine::HaltPoint here = resuming ? ScnEngine::HaltPoint{line.part, line.line}
                                             : ScnEngine::HaltPoint{run.sv.Season, run.ln};
  const std::string part = std::to_string(line.part);
  if (!e.ReadScenario(line.part)) {
    const std::string why = "the scenario file of part " + part + " could not be read";
    if (resuming) HaltResume(e, why);
    else run.Malformed(why);
    e.Halted = here;
    return Next::Stop;
  }
  // A save resumes at a line the file shows, never at the empty piece after its last line feed.
  const int lines = resuming ? LineCount(e.text) : static_cast<int>(e.text.size());
  if (line.line < 0 || line.line >= lines) {
    const std::string file = Where(e, 0).file;
    if (!resuming) {
      Halt(e, from, LeadsOutside("file switch to part " + part, line.line, file, e.text));
    } else if (line.line < 0) {
      HaltResume(e, "the saved line lies before the start of " + file);
    } else {
      HaltResume(e, "the saved line " + std::to_string(line.line + 1) + " is outside " + file +
                        " (" + std::to_string(lines) + " lines)");
    }
    e.Halted = here;
    return Next::Stop;
  }
  run.sv.Ln = line.line;
  if (e.Driver) e.Driver->PartStarted();
  return Next::Continue;
}

// The skip neither reads the other file nor follows it.
std::optional<int> Skip(SkipRun&, const FileSwitch&) { return std::nullopt; }

void Lint(LintRun& run, const FileSwitch& line, Flow& flow) {
  const std::string part = std::to_string(line.part);
  const std::optional<LintPart> to = run.Part(line.part);
  if (!to) {
    run.Error("file switch to part " + part + ", which has no scenario file");
    return;
  }
  if (to->unreadable) return;
  if (line.line < 0 || line.line >= static_cast<int>(to->lines->size()))
    run.Error(LeadsOutside("file switch to part " + part, line.line, to->file, *to->lines));
  flow.otherFile.push_back({line.part, line.line});
}

}  // namespace scn
