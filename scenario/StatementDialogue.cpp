// The dialogue line: the name box at the speaker's place, whether the line may be skipped, and its
// text queued chunk by chunk (ScnDialogue.cpp); the run stops for the player. The skip applies
// the line's window directive and bracket tokens, whose units are in StatementToken.cpp.
#include "persist/Save.h"
#include "platform/Scene.h"
#include "scenario/GString.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnSteps.h"
#include "scenario/StatementUnit.h"
#include "stage/AnimEngine.h"
#include "stage/DriverPort.h"
#include "stage/GameObjects.h"

namespace scn {

namespace {

/// The name box and the text's colour and place for a speaker field other than "/".
void Speaker(PlayRun& run, const Dialogue& line) {
  ScnEngine& e = run.e;
  int p = 0;
  std::string colorKey = line.speaker;
  if (e.IsSkipOk != 2) {
    colorKey = line.colorKey;
    p = e.TalkIchi(line.positionKey);
    e.TalkDisp(line.name, colorKey, p);
  }
  if (run.game.serifu) {
    run.game.serifu->color = GString::GetInstance().GetChar(colorKey).ScnCol();
    run.game.serifu->text.clear();
  }
  if (p >= 1 && p <= 5 && run.game.RtSerifu)
    run.game.RtSerifu->anchoredPosition = ScnEngine::SerifuXY[p];
}

}  // namespace

Next Play(PlayRun& run, const Dialogue& line) {
  ScnEngine& e = run.e;
  GameObjects& game = run.game;
  if (game.SerifuWaku) game.SerifuWaku->setActive(true);
  switch (line.kind) {
    case Dialogue::Kind::Speaker:
      if (game.TalkWaku) game.TalkWaku->setActive(true);
      Speaker(run, line);
      break;
    case Dialogue::Kind::Continuation:
      // The new text is revealed below what the previous line showed; the name box stays as
      // that line left it (hidden after a line without a speaker).
      if (game.serifu) run.anim.Scn = game.serifu->text + "\n";
      break;
    case Dialogue::Kind::Narration:
      if (game.talk) game.talk->text.clear();
      if (game.TalkWaku) game.TalkWaku->setActive(false);
      // No chunk will replace what the window shows: the line shows an empty text.
      if (line.noText && game.serifu) game.serifu->text.clear();
      break;
  }
  const int next = run.sv.Ln;
  if (e.IsSkipOk == 0 || e.IsSkipOk == 1) e.IsSkipOk = e.Save->IsSkip(next - 1) ? 1 : 0;
  // A line that leads into a choice is never skippable.
  if (next < static_cast<int>(e.text.size()) && e.Statement(next).type == 6) e.IsSkipOk = 0;
  e.DispSkip(true);
  e.LineParms = run.sv.Parms;
  e.LineParmsLn = run.ln;
  e.Present(line, run.ln);
  return Next::Stop;
}

// The text itself is not shown.
std::optional<int> Skip(SkipRun& run, const Dialogue& line) {
  if (line.bad) return std::nullopt;
  run.Remember();
  run.Shown(line);
  if (line.directive) ApplyDirective(run.e, *line.directive);
  for (const Token& token : line.tokens) {
    const std::optional<TokenSkip> then = TokenFor(token.code).skip(run, token);
    if (then != TokenSkip::Next) return std::nullopt;
  }
  return run.ln + 1;
}

void Lint(LintRun& run, const Dialogue& line, Flow& flow) {
  if (line.kind == Dialogue::Kind::Speaker) run.Character(line.colorKey, "speaker");
  if (line.noText)
    run.Warning("no speaker field and tab before a text: the line shows an empty text and waits");
  for (const Token& token : line.tokens) TokenFor(token.code).lint(run, token, flow);
  if (line.bad) run.Bad(*line.bad);
  flow.next.push_back(run.next);
}

}  // namespace scn
