// Lint of the scenario files: the line grammar, each line type's fields, targets, reachability,
// cycles that never stop, and the pictures and characters the lines name.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/ContentNumber.h"
#include "platform/Sound.h"
#include "platform/Utf8.h"
#include "scenario/ScnLine.h"
#include "scenario/ScnSteps.h"
#include "stage/BgRecord.h"
#include "stage/SoundCommand.h"
#include "tools/LintContext.h"

namespace {

using ks::ReadInt;
using scn::Split;

// Where a line may send the run: lines of this file, and lines of other parts.
struct Flow {
  std::vector<int> next;
  std::vector<std::pair<int, int>> otherFile;  // (part, line)
  bool continues = false;  // The run goes on without stopping (face, jump, condition, switch).
};

class ScenarioLinter {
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
    std::size_t n = part.lines.size();
    if (n > 0 && part.lines.back().empty()) --n;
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

  std::vector<bool> Reach(const std::vector<Flow>& flow, const std::set<int>& from, std::size_t n) {
    std::vector<bool> reached(n, false);
    std::vector<int> todo(from.begin(), from.end());
    while (!todo.empty()) {
      const int k = todo.back();
      todo.pop_back();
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
      if (!reached[root] || !flow[root].continues || state[root] != 0) continue;
      std::vector<std::pair<int, std::size_t>> stack{{root, 0}};
      state[root] = 1;
      while (!stack.empty()) {
        auto& [k, edge] = stack.back();
        if (edge == flow[k].next.size()) {
          state[k] = 2;
          stack.pop_back();
          continue;
        }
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
    next_ = k + 1;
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
      Commands(line.commands, flow);
      std::visit([&](const auto& statement) { Check(statement, flow); }, line.statement);
    }
    // A line whose error halts the run hides nothing: the lines after it are checked as if the
    // run went on, so that each later error is reported too.
    if (failed_ && flow.next.empty() && flow.otherFile.empty() &&
        !std::holds_alternative<scn::PartEnd>(line.statement)) {
      flow.next = {next_};
      flow.continues = false;
    }
    return flow;
  }

  void Check(const scn::Malformed&, Flow&) {}

  // A line that queues a scene change goes on with the next line when the queue has played.
  void Check(const scn::TitleCard&, Flow& flow) { flow.next.push_back(next_); }
  void Check(const scn::Background&, Flow& flow) { flow.next.push_back(next_); }

  void Check(const scn::Faces& faces, Flow& flow) {
    for (const scn::FaceItem& item : faces.items) {
      if (item.single || item.look.empty() || item.p == 0 || item.key == "0") continue;
      std::string base = item.look;
      if (item.p != 3) {
        if (auto layers = scn::ReadLayers(item.look)) {
          base = layers->base;
          Picture("lumoxImg/" + layers->e, "e layer");
          Picture("lumoxImg/" + layers->m, "m layer");
        }
      }
      Picture("lumoxImg/" + item.key + base, "face");
    }
    if (faces.bad) Bad(*faces.bad);
    flow.next = {next_};
    flow.continues = true;
  }

  void Check(const scn::Dialogue& line, Flow& flow) {
    if (line.kind == scn::Dialogue::Kind::Speaker) Character(line.colorKey, "speaker");
    if (line.noText)
      Warning("no speaker field and tab before a text: the line shows an empty text and waits");
    for (const scn::Token& token : line.tokens) Token(token, flow);
    if (line.bad) Bad(*line.bad);
    flow.next.push_back(next_);
  }

  void Check(const scn::Jump& jump, Flow& flow) {
    if (auto t = Target(jump.target, "jump", true, std::to_string(jump.target))) flow.next = {*t};
    flow.continues = true;
  }

  void Check(const scn::Choice& line, Flow& flow) {
    for (const std::string& entry : line.entries) {
      const std::string labelled = ctx_.table ? scn::WithLabel(entry, *ctx_.table) : entry;
      const std::optional<scn::ChoiceEntry> choice = scn::ReadChoice(labelled);
      if (!choice) {
        Error("choice \"" + entry + "\" is not a label, \"&\" and a line number");
        continue;
      }
      if (auto t = Target(choice->num, "choice", false, entry)) flow.next.push_back(*t);
      // A one-character text is a label key: without its label the button shows the key.
      const std::string key = entry.substr(0, plat::utf8FirstSize(entry));
      if (ctx_.table && entry.rfind('&') == key.size() && !ctx_.table->Label(key))
        Warning("choice \"" + entry + "\": the label table has no label \"" + key +
                "\", so the button shows \"" + key + "\"");
    }
  }

  void Check(const scn::Condition& c, Flow& flow) {
    if (c.kind != 1 && c.kind != 2)
      Warning("condition kind " + std::to_string(c.kind) +
              " is neither 1 (flag) nor 2 (parameter); it never jumps");
    if (c.op != "=" && c.op != ">" && c.op != "<") Warning("operator \"" + c.op + "\" never holds");
    if (auto t = Target(c.target, "condition", true, std::to_string(c.target)))
      flow.next.push_back(*t);
    flow.next.push_back(next_);
    flow.continues = true;
  }

  void Check(const scn::Switch& s, Flow& flow) {
    if (s.kind != 1)
      Warning("switch kind " + std::to_string(s.kind) +
              " is not 1; the first entry is always taken");
    else if (s.entries.size() < 6)
      Error("the switch list has " + std::to_string(s.entries.size()) +
            " entries; parameter 0 takes the values 0-5, so it needs six");
    for (std::size_t k = 0; k < s.entries.size() && (s.kind == 1 || k == 0); ++k) {
      const std::optional<int> t = ReadInt(s.entries[k]);
      if (!t) Error("switch target \"" + s.entries[k] + "\" is not a number");
      else if (auto target = Target(*t, "switch", true, s.entries[k])) flow.next.push_back(*target);
    }
    flow.continues = true;
  }

  void Check(const scn::PartEnd&, Flow&) {}

  void Check(const scn::FileSwitch& line, Flow& flow) {
    const std::string part = std::to_string(line.part);
    if (line.part >= static_cast<int>(parts_.size()) || parts_[line.part].file.empty()) {
      Error("file switch to part " + part + ", which has no scenario file");
      return;
    }
    const LintScenario& to = parts_[line.part];
    if (to.unreadable) return;
    if (line.line < 0 || line.line >= static_cast<int>(to.lines.size()))
      Error(scn::LeadsOutside("file switch to part " + part, line.line, to.file, to.lines));
    flow.otherFile.push_back({line.part, line.line});
  }

  void Check(const scn::Sky& line, Flow& flow) {
    if (line.n < 0 || line.n > 4) Warning("sky line " + std::to_string(line.n) + " does nothing");
    flow.next.push_back(next_);
  }
  void Check(const scn::Scroll&, Flow& flow) { flow.next.push_back(next_); }

  void Error(std::string message) {
    failed_ = true;
    if (report_) ctx_.Error(part_->file, line_, std::move(message));
  }
  void Warning(std::string message) {
    if (report_) ctx_.Warning(part_->file, line_, std::move(message));
  }
  void Bad(const scn::Malformed& bad) {
    Error(bad.reason + " (column " + std::to_string(bad.column) + ")");
  }

  /// A line index of this file; `jump` when a negative one goes on with the next line. `written`
  /// is the target as the line writes it, for messages:
  /// `choice "no&24" leads to line index 24 (scn1.txt:25), outside the file (23 lines)`.
  std::optional<int> Target(int t, const char* what, bool jump, std::string_view written) {
    // A negative target changes nothing: the run goes on with the next line.
    if (jump && t < 0) return next_;
    if (t < 0 || t >= static_cast<int>(part_->lines.size())) {
      Error(scn::LeadsOutside(std::string(what) + " \"" + std::string(written) + "\"", t,
                              part_->file, part_->lines));
      return std::nullopt;
    }
    return t;
  }

  void Picture(const std::string& name, const char* what) {
    if (report_ && !ctx_.HasPicture(name))
      Error(std::string(what) + " picture \"" + name + "\" does not exist");
  }
  void Background(const std::string& name) { Picture("lumoxImg/bg/" + name, "background"); }
  void Sky(const std::string& name) { Picture("lumoxImg/bg/" + name, "sky"); }

  void Character(const std::string& key, const char* what) {
    if (report_ && ctx_.table && ctx_.table->Chars.count(key) == 0)
      Warning(std::string(what) + " \"" + key +
              "\" has no character entry; the \"?\" entry is used");
  }

  // The stage commands a line queues ("$" and the command), checked as the stage tick reads
  // them: the backdrop commands with the background record's reader, and the pictures they
  // load.
  void Commands(const std::vector<std::string>& commands, Flow& flow) {
    for (const std::string& c : commands)
      if (c.starts_with('$')) StageCommand(c.substr(1), flow);
  }

  void StageCommand(const std::string& command, Flow& flow) {
    const CommandFields split(command);
    const std::span<const std::string_view> fields = split.All();
    const std::optional<int> op = ReadInt(fields[0]);
    if (!op) return;
    if (IsBgOpcode(*op)) {
      auto read = ReadBgCommand(fields);
      if (auto* why = std::get_if<std::string>(&read)) {
        Error("stage command \"" + command + "\": " + *why);
      } else if (const auto& c = std::get<BgCommand>(read); c.op == 20) {
        Background(std::string(c.name));
      } else if (c.op == 27 && c.sub == 0) {
        Sky(std::string(c.name));
      }
    } else if (*op == kSoundOpcode) {
      auto read = ReadSoundCommand(fields);
      if (auto* why = std::get_if<std::string>(&read))
        Error("stage command \"" + command + "\": " + *why);
      else if (const auto& c = std::get<SoundCommand>(read);
               report_ && !c.name.empty() && !ctx_.HasSound(plat::Sound::kFolder + c.name))
        Error("sound \"" + std::string(plat::Sound::kFolder) + c.name +
              "\" does not exist (.ogg, .opus or .wav)");
    } else if (*op == 0 && fields.size() > 1) {
      if (auto n = ReadInt(fields[1]); n && *n >= 0)
        if (auto t = Target(*n, "stage command", false, command)) flow.next.push_back(*t);
    }
  }

  // Tokens that act on a character need one that some face line places.
  void Token(const scn::Token& token, Flow& flow) {
    const bool needsWho =
        token.code == 5 || token.code == 7 ||
        (token.code == 6 && (token.what.starts_with('1') || token.what.starts_with('2')));
    if (needsWho && !Placed(token.who) && !partUnread_)
      Error("bracket token [" + token.inner + "]: " + token.who + " is never placed on stage");
    if (token.code != 1 && token.code != 2 && token.code != 3 && token.code != 4 &&
        token.code != 7 && token.code != 13 && token.code != 15)
      StageCommand(token.inner, flow);
  }

  bool Placed(const std::string& who) const {
    if (who == "N" || who.empty() || who == "0" || placed_.count("o")) return true;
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
  int next_ = 0;
  bool report_ = false;
  bool failed_ = false;      // The line being examined has an error.
  bool partUnread_ = false;  // A part could not be read, so who is placed is not known.
};

}  // namespace

void LintScenarios(LintContext& ctx, const std::vector<LintScenario>& parts) {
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
