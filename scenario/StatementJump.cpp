// The lines that choose the next line: jump, condition and switch lines. The run goes on at once;
// the skip follows them as play does, except that a condition leading to line 0 does not jump.
#include "platform/ContentNumber.h"
#include "scenario/ScnEngine.h"
#include "scenario/StatementUnit.h"

namespace scn {

// Jump line.

Next Play(PlayRun& run, const Jump& jump) { return run.JumpTo(jump.target); }

std::optional<int> Skip(SkipRun& run, const Jump& jump) {
  return jump.target < 0 ? run.ln + 1 : jump.target;
}

void Lint(LintRun& run, const Jump& jump, Flow& flow) {
  if (auto t = run.Target(jump.target, "jump", true, std::to_string(jump.target))) flow.next = {*t};
  flow.continues = true;
}

// Condition line.

Next Play(PlayRun& run, const Condition& c) { return run.JumpTo(run.e.JumpIf(c)); }

std::optional<int> Skip(SkipRun& run, const Condition& c) {
  // A target of 0 does not jump during the skip.
  const int target = run.e.JumpIf(c);
  return target >= 1 ? target : run.ln + 1;
}

void Lint(LintRun& run, const Condition& c, Flow& flow) {
  if (c.kind != 1 && c.kind != 2)
    run.Warning("condition kind " + std::to_string(c.kind) +
                " is neither 1 (flag) nor 2 (parameter); it never jumps");
  if (c.op != "=" && c.op != ">" && c.op != "<")
    run.Warning("operator \"" + c.op + "\" never holds");
  if (auto t = run.Target(c.target, "condition", true, std::to_string(c.target)))
    flow.next.push_back(*t);
  flow.next.push_back(run.next);
  flow.continues = true;
}

// Switch line.

Next Play(PlayRun& run, const Switch& s) {
  std::string why;
  auto target = run.e.JumpSwitch(s, why);
  if (!target) return run.Malformed(why);
  return run.JumpTo(*target);
}

std::optional<int> Skip(SkipRun& run, const Switch& s) {
  std::string why;
  auto target = run.e.JumpSwitch(s, why);
  if (!target) return std::nullopt;
  return *target < 0 ? run.ln + 1 : *target;
}

void Lint(LintRun& run, const Switch& s, Flow& flow) {
  if (s.kind != 1)
    run.Warning("switch kind " + std::to_string(s.kind) +
                " is not 1; the first entry is always taken");
  else if (s.entries.size() < 6)
    run.Error("the switch list has " + std::to_string(s.entries.size()) +
              " entries; parameter 0 takes the values 0-5, so it needs six");
  for (std::size_t k = 0; k < s.entries.size() && (s.kind == 1 || k == 0); ++k) {
    const std::optional<int> t = ks::ReadInt(s.entries[k]);
    if (!t) run.Error("switch target \"" + s.entries[k] + "\" is not a number");
    else if (auto target = run.Target(*t, "switch", true, s.entries[k]))
      flow.next.push_back(*target);
  }
  flow.continues = true;
}

}  // namespace scn
