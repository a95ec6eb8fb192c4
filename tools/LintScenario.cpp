// Lint of the scenario files: the line grammar, reachability, cycles that never stop, and through
// each line's unit (scenario/Statement*.cpp) its fields, targets, and the pictures and
// characters it names.
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "scenario/ScnLine.h"
#include "scenario/ScnSteps.h"
#include "scenario/StatementUnit.h"
#include "tools/LintContext.h"

namespace {

using scn::Flow;

/// The checks of every line, by the lines' units, and what the story as a whole must hold.
class ScenarioLinter : public scn::LintRun {
 public:
  ScenarioLinter(LintContext& ctx, const std::vector<LintScenario>& parts)
      : ctx_(ctx), parts_(parts) {}

  void Run() {
    FindPlaced();
    // Entry points: line 0 of every part, then whatever file switches on reached lines reach,
    // until no file switch adds one.
    std::vector<std::set<int>> entries(parts_.size());
    for (std::size_t s = 0; s < parts_.size(); ++s)
      if (!parts_[s].lines.empty()) entries[s].insert(0);
    std::vector<std::vector<Flow>> flows(parts_.size());
    for (std::size_t s = 0; s < parts_.size(); ++s)
      for (std::size_t k = 0; k < parts_[s].lines.size(); ++k)
        flows[s].push_back(Examine(parts_[s], static_cast<int>(k), /*report=*/false));
    std::vector<std::vector<bool>> reach(parts_.size());
    for (bool grew = true; grew;) {
      grew = false;
      for (std::size_t s = 0; s < parts_.size(); ++s) {
        reach[s] = Reach(flows[s], entries[s], parts_[s].lines.size());
        for (std::size_t k = 0; k < reach[s].size(); ++k) {
          if (!reach[s][k]) continue;
          for (auto [p, ln] : flows[s][k].otherFile)
            if (p >= 0 && p < static_cast<int>(parts_.size()) && entries[p].insert(ln).second)
              grew = true;
        }
      }
    }
    for (std::size_t s = 0; s < parts_.size(); ++s) {
      if (parts_[s].file.empty()) continue;
      const std::vector<bool>& reached = reach[s];
      for (std::size_t k = 0; k < parts_[s].lines.size(); ++k)
        if (reached[k]) Examine(parts_[s], static_cast<int>(k), /*report=*/true);
      Unreached(parts_[s], reached);
      FindCycles(parts_[s], flows[s], reached);
    }
  }

 private:
  // One warning for each run of lines that nothing reaches, at its first line (the empty piece
  // after the last line feed is no line).
  void Unreached(const LintScenario& part, const std::vector<bool>& reached) {
    const auto n = static_cast<std::size_t>(scn::LineCount(part.lines));
    for (std::size_t k = 0; k < n;) {
      if (reached[k]) {
        ++k;
        continue;
      }
      const std::size_t first = k;
      while (k < n && !reached[k]) ++k;
      const std::size_t more = k - first - 1;
      ctx_.Warning(part.file, static_cast<int>(first) + 1,
                   more == 0 ? std::string("no run ever reaches this line")
                             : "no run ever reaches this line or the " + std::to_string(more) +
                                   (more == 1 ? " line" : " lines") + " after it (to line " +
                                   std::to_string(k) + ")");
    }
  }

  // Depth-first walk with its own stack, so a long part cannot exhaust the call stack.
  std::vector<bool> Reach(const std::vector<Flow>& flow, const std::set<int>& from, std::size_t n) {
    std::vector<bool> reached(n, false);
    std::vector<int> todo(from.begin(), from.end());
    while (!todo.empty()) {
      const int k = todo.back();
      todo.pop_back();
      // Targets outside the file are dropped here, which lets the flows hold them. The test for
      // lines already reached is what ends the walk on a cycle.
      if (k < 0 || k >= static_cast<int>(n) || reached[k]) continue;
      reached[k] = true;
      for (int t : flow[k].next) todo.push_back(t);
    }
    return reached;
  }

  // A cycle among lines that never stop the run loops for ever.
  void FindCycles(const LintScenario& part, const std::vector<Flow>& flow,
                  const std::vector<bool>& reached) {
    const int n = static_cast<int>(flow.size());
    std::vector<int> state(n, 0);  // 0 unseen, 1 on the path, 2 done.
    for (int root = 0; root < n; ++root) {
      // A line that stops the run cannot be part of such a cycle, so it is neither a root nor a
      // step.
      if (!reached[root] || !flow[root].continues || state[root] != 0) continue;
      std::vector<std::pair<int, std::size_t>> stack{{root, 0}};
      state[root] = 1;
      while (!stack.empty()) {
        // References into the stack's top element. The push_back below may move the elements, so k
        // and edge must not be used after it.
        auto& [k, edge] = stack.back();
        if (edge == flow[k].next.size()) {
          state[k] = 2;
          stack.pop_back();
          continue;
        }
        // The edge counter advances before the target is looked at, so the walk resumes with the
        // next target when it comes back to this line.
        const int t = flow[k].next[edge++];
        if (t < 0 || t >= n || !flow[t].continues) continue;
        if (state[t] == 1)
          ctx_.Error(part.file, t + 1,
                     "a cycle of face, jump, condition or switch lines never reaches a line that "
                     "stops the run");
        if (state[t] == 0) {
          state[t] = 1;
          stack.push_back({t, 0});
        }
      }
    }
  }

  // Checks one line; with `report` false only works out where the run goes from it.
  Flow Examine(const LintScenario& part, int k, bool report) {
    report_ = report;
    part_ = &part;
    line_ = k + 1;
    next = k + 1;
    failed_ = false;
    Flow flow;
    const std::string& text = part.lines[k];
    const scn::ScnLine line = scn::ReadLine(text);
    if (const auto* bad = std::get_if<scn::Malformed>(&line.statement)) {
      if (text.empty() && k + 1 == static_cast<int>(part.lines.size()))
        Error("the run reaches the empty line after the last line feed");
      else Error(bad->reason + " (column " + std::to_string(bad->column) + ")");
    } else {
      for (const std::string& error : line.errors) Error(error);
      // The stage commands a line queues ("$" and the command), checked as the stage reads them.
      for (const std::string& c : line.commands)
        if (c.starts_with('$')) StageCommand(std::string_view(c).substr(1), flow);
      std::visit([&](const auto& statement) { scn::Lint(*this, statement, flow); }, line.statement);
    }
    // A line whose error halts the run hides nothing: the lines after it are checked as if the
    // run went on, so that each later error is reported too.
    if (failed_ && flow.next.empty() && flow.otherFile.empty() &&
        !std::holds_alternative<scn::PartEnd>(line.statement)) {
      flow.next = {next};
      flow.continues = false;
    }
    return flow;
  }

  void Error(std::string message) override {
    failed_ = true;
    if (report_) ctx_.Error(part_->file, line_, std::move(message));
  }
  void Warning(std::string message) override {
    if (report_) ctx_.Warning(part_->file, line_, std::move(message));
  }

  /// A line index of this file; `jump` when a negative one goes on with the next line. `written`
  /// is the target as the line writes it, for messages:
  /// `choice "no&24" leads to line index 24 (scn1.txt:25), outside the file (23 lines)`.
  std::optional<int> Target(int t, const char* what, bool jump, std::string_view written) override {
    // A negative target changes nothing: the run goes on with the next line.
    if (jump && t < 0) return next;
    if (t < 0 || t >= static_cast<int>(part_->lines.size())) {
      Error(scn::LeadsOutside(std::string(what) + " \"" + std::string(written) + "\"", t,
                              part_->file, part_->lines));
      return std::nullopt;
    }
    return t;
  }

  void Picture(const std::string& name, const char* what) override {
    if (report_ && !ctx_.HasPicture(name))
      Error(std::string(what) + " picture \"" + name + "\" does not exist");
  }

  void Sound(const std::string& name) override {
    if (report_ && !ctx_.HasSound(name))
      Error("sound \"" + name + "\" does not exist (.ogg, .opus or .wav)");
  }

  void Character(const std::string& key, const char* what) override {
    if (report_ && ctx_.table && ctx_.table->Chars.count(key) == 0)
      Warning(std::string(what) + " \"" + key +
              "\" has no character entry; the \"?\" entry is used");
  }

  const GString* Table() const override { return ctx_.table.get(); }

  std::optional<scn::LintPart> Part(int part) const override {
    if (part < 0 || part >= static_cast<int>(parts_.size()) || parts_[part].file.empty())
      return std::nullopt;
    const LintScenario& to = parts_[part];
    return scn::LintPart{to.file, &to.lines, to.unreadable};
  }

  // When a part could not be read, who its face lines place is not known.
  bool Placed(const std::string& who) const override {
    if (partUnread_ || who == "N" || who.empty() || who == "0" || placed_.count("o")) return true;
    const std::string key = who == "H" ? "A" : who;
    return placed_.count(key) > 0 || (key == "A" && placed_.count("H") > 0);
  }

  /// Every character key some face line of some part places (the placeholder "o" too).
  void FindPlaced() {
    for (const LintScenario& part : parts_) {
      partUnread_ |= part.unreadable;  // Its face lines are unknown.
      for (const std::string& text : part.lines) {
        const scn::ScnLine line = scn::ReadLine(text);
        const auto* faces = std::get_if<scn::Faces>(&line.statement);
        if (!faces) continue;
        for (const scn::FaceItem& item : faces->items) {
          if (item.single && item.body != "_") placed_.insert(item.body);
          else if (!item.single && !item.key.empty()) placed_.insert(item.key);
        }
      }
    }
  }

  LintContext& ctx_;
  const std::vector<LintScenario>& parts_;
  std::set<std::string> placed_;
  const LintScenario* part_ = nullptr;
  int line_ = 0;
  bool report_ = false;
  bool failed_ = false;      // The line being examined has an error.
  bool partUnread_ = false;  // A part could not be read, so who is placed is not known.
};

}  // namespace

void LintScenarios(LintContext& ctx, const std::vector<LintScenario>& parts) {
  // One missing part is allowed. Only when all are missing is there a finding, since no line would
  // be left to report on.
  bool any = false;
  for (const LintScenario& part : parts) {
    if (!part.file.empty()) any = true;
  }
  if (!any) {
    ctx.Error("lumoxImg/scn_jp", 1, "no scenario file (scn1_c, scn2_c, scn3_c or their texts)");
    return;
  }
  ScenarioLinter(ctx, parts).Run();
}
