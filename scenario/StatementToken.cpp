// The bracket tokens of dialogue text, one row per token code: what play queues or changes, what
// the skip leaves, what lint checks. A code without a row of its own is a stage command: play
// queues it, the skip passes it through the stage in record-only mode, lint reads it as the stage
// does.
#include <array>
#include <cmath>

#include "platform/World.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnSteps.h"
#include "scenario/StatementUnit.h"
#include "stage/AnimEngine.h"
#include "stage/DriverPort.h"

namespace scn {

namespace {

using EfCmd = ScnEngine::EfCmd;

std::optional<TokenSkip> SkipNothing(SkipRun&, const Token&) { return TokenSkip::Next; }
void LintNothing(LintRun&, const Token&, Flow&) {}

/// A token that acts on a character needs one that some face line places.
void LintWho(LintRun& run, const Token& token) {
  if (!run.Placed(token.who))
    run.Error("bracket token [" + token.inner + "]: " + token.who + " is never placed on stage");
}

// A stage command.
bool PlayCommand(TokenPlay& run, const Token& token) {
  run.anim.Add("$" + token.inner);
  return true;
}
std::optional<TokenSkip> SkipCommand(SkipRun& run, const Token& token) {
  run.Replay("$" + token.inner);
  return TokenSkip::Next;
}
void LintCommand(LintRun& run, const Token& token, Flow& flow) {
  run.StageCommand(token.inner, flow);
}

// 1: a flag of the save record.
bool PlayFlag(TokenPlay& run, const Token& token) {
  SetFlag(run.e, token);
  return true;
}
std::optional<TokenSkip> SkipFlag(SkipRun& run, const Token& token) {
  SetFlag(run.e, token);
  return TokenSkip::Next;
}

// 2, 3: a parameter raised or lowered; play logs the change.
bool PlayParam(TokenPlay& run, const Token& token) {
  return ChangeParam(run.e, token, true, run.why);
}
std::optional<TokenSkip> SkipParam(SkipRun& run, const Token& token) {
  std::string why;
  if (!ChangeParam(run.e, token, false, why)) return std::nullopt;
  return TokenSkip::Next;
}

// 4: a wait, half as long on iOS.
bool PlayWait(TokenPlay& run, const Token& token) {
  float ticks = token.ticks;
  if (run.e.World->input().platform == plat::PlatformKind::Ios) ticks /= 2;
  run.anim.Add("#" + std::to_string(static_cast<int>(std::trunc(ticks))));
  return true;
}

// 5: the speaker's expression; 6: a face motion, whose hops and slides name a character.
void LintLook(LintRun& run, const Token& token, Flow& flow) {
  LintWho(run, token);
  LintCommand(run, token, flow);
}
void LintDirect(LintRun& run, const Token& token, Flow& flow) {
  if (token.what.starts_with('1') || token.what.starts_with('2')) LintWho(run, token);
  LintCommand(run, token, flow);
}

// 7: the speech mark at the speaker's place.
bool PlaySpeechMark(TokenPlay& run, const Token& token) {
  if (auto p = SpeechMarkAt(run.e, token, run.ln))
    run.anim.Add("$7 " + std::to_string(ScnEngine::FaceX[*p]) + " " + token.what + " " + token.who);
  return true;
}
std::optional<TokenSkip> SkipSpeechMark(SkipRun& run, const Token& token) {
  SpeechMarkAt(run.e, token, run.ln);
  return TokenSkip::Next;
}
void LintSpeechMark(LintRun& run, const Token& token, Flow&) { LintWho(run, token); }

// 13: the line cannot be skipped, and no menu opens on it; the skip stops at it, leaving the
// tokens after it to play.
void NoSkip(ScnEngine& e) {
  e.IsSkipOk = -1;
  e.Driver->DispMenuBtn(false);
  e.DispSkip(false);
}
bool PlayNoSkip(TokenPlay& run, const Token&) {
  NoSkip(run.e);
  return true;
}
std::optional<TokenSkip> SkipNoSkip(SkipRun& run, const Token&) {
  NoSkip(run.e);
  return TokenSkip::Stop;
}

// 15: a system flag.
bool PlaySysFlag(TokenPlay& run, const Token& token) {
  SetSysFlag(run.e, token);
  return true;
}
std::optional<TokenSkip> SkipSysFlag(SkipRun& run, const Token& token) {
  SetSysFlag(run.e, token);
  return TokenSkip::Next;
}

constexpr TokenUnit kCommand{PlayCommand, SkipCommand, LintCommand};

const std::array<TokenUnit, 16>& Table() {
  static const std::array<TokenUnit, 16> table = [] {
    std::array<TokenUnit, 16> t;
    t.fill(kCommand);
    const auto row = [&t](EfCmd code, TokenUnit unit) { t[static_cast<int>(code)] = unit; };
    row(EfCmd::Flag, {PlayFlag, SkipFlag, LintNothing});
    row(EfCmd::Param, {PlayParam, SkipParam, LintNothing});
    row(EfCmd::H, {PlayParam, SkipParam, LintNothing});
    row(EfCmd::Wait, {PlayWait, SkipNothing, LintNothing});
    row(EfCmd::Look, {PlayCommand, SkipCommand, LintLook});
    row(EfCmd::Direct, {PlayCommand, SkipCommand, LintDirect});
    row(EfCmd::M, {PlaySpeechMark, SkipSpeechMark, LintSpeechMark});
    row(EfCmd::N, {PlayNoSkip, SkipNoSkip, LintNothing});
    row(EfCmd::SysF, {PlaySysFlag, SkipSysFlag, LintNothing});
    return t;
  }();
  return table;
}

}  // namespace

const TokenUnit& TokenFor(int code) {
  if (code < 0 || code >= static_cast<int>(Table().size())) return kCommand;
  return Table()[code];
}

}  // namespace scn
