// The lines that change the scene behind the curtain or in a pan: title card, background, sky
// and scroll lines. Each queues its stage commands and its own continuation; the skip passes the
// same commands through the stage in record-only mode.
#include "persist/SvUnit.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnSteps.h"
#include "scenario/StatementUnit.h"
#include "stage/AnimEngine.h"
#include "stage/DriverPort.h"

namespace scn {

// Title card line.

Next Play(PlayRun& run, const TitleCard& card) {
  run.Picture(card.bg, "background");
  ClearStage(run.e);
  run.sv.SaveName = card.title;
  run.sv.Bg.Dir = BgInfo::OneScreen;
  run.Queue();
  if (card.number >= 4) {
    run.anim.SkyChg(card.bg);
    run.anim.Add("#40");
  }
  return run.Continuation();
}

std::optional<int> Skip(SkipRun& run, const TitleCard& card) {
  ClearStage(run.e);
  run.sv.SaveName = card.title;
  run.sv.Bg.Dir = BgInfo::OneScreen;
  run.Replay();
  if (card.number >= 4) run.anim.SkyChg(card.bg);
  return run.ln + 1;
}

// A line that queues a scene change goes on with the next line when the queue has played.
void Lint(LintRun& run, const TitleCard&, Flow& flow) { flow.next.push_back(run.next); }

// Background line.

Next Play(PlayRun& run, const Background& line) {
  if (line.bg != "_") run.Picture(line.bg, "background");
  ClearStage(run.e);
  run.sv.Bg.Dir = BgInfo::OneScreen;
  run.Queue();
  return run.Continuation();
}

std::optional<int> Skip(SkipRun& run, const Background&) {
  ClearStage(run.e);
  run.sv.Bg.Dir = BgInfo::OneScreen;
  run.Replay();
  return run.ln + 1;
}

void Lint(LintRun& run, const Background&, Flow& flow) { flow.next.push_back(run.next); }

// Sky line.

Next Play(PlayRun& run, const Sky& line) {
  if (line.n == 2 || line.n == 3) run.Picture(line.name, "background");
  else if (line.n == 0 || line.n == 4 || (line.n == 1 && line.name != "."))
    run.Picture(line.name, "sky");
  ClearStage(run.e);
  run.e.DispNxtBtn(false);
  run.Queue();
  return run.Continuation();
}

std::optional<int> Skip(SkipRun& run, const Sky&) {
  ClearStage(run.e);
  run.Replay();
  return run.ln + 1;
}

void Lint(LintRun& run, const Sky& line, Flow& flow) {
  if (line.n < 0 || line.n > 4) run.Warning("sky line " + std::to_string(line.n) + " does nothing");
  flow.next.push_back(run.next);
}

// Scroll line; the background "." keeps the wide background on stage and its curtain.

Next Play(PlayRun& run, const Scroll& line) {
  if (line.bg != ".") {
    run.Picture(line.bg, "background");
    ClearStage(run.e);
  }
  run.Queue();
  return run.Continuation();
}

std::optional<int> Skip(SkipRun& run, const Scroll& line) {
  if (line.bg != ".") ClearStage(run.e);
  run.Replay();
  return run.ln + 1;
}

void Lint(LintRun& run, const Scroll&, Flow& flow) { flow.next.push_back(run.next); }

}  // namespace scn
