// Lint of the scenario files: the line grammar, each line type's fields, targets, reachability,
// cycles that never stop, and the pictures and characters the lines name.
#include <functional>
#include <optional>
#include <set>

#include "platform/ContentNumber.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnSteps.h"
#include "tools/LintContext.h"

namespace {

constexpr int kFlagCount = 20;  // Flags and parameters of a save record.
constexpr int kSysFlagCount = 5;

using ks::ReadInt;
using scn::Split;

// The length in bytes of the first character of s (0 for an empty s).
std::size_t FirstCharLength(std::string_view s) { return s.empty() ? 0 : scn::DecodeAt(s, 0).size; }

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
        for (std::size_t k = 0; k < reach[s].size(); ++k)
          for (auto [p, ln] :
               reach[s][k] ? flows[s][k].otherFile : std::vector<std::pair<int, int>>{})
            if (p >= 0 && p < static_cast<int>(parts_.size()) && entries[p].insert(ln).second)
              grew = true;
      }
    }
    for (std::size_t s = 0; s < parts_.size(); ++s) {
      if (parts_[s].file.empty()) continue;
      const std::vector<bool>& reached = reach[s];
      for (std::size_t k = 0; k < parts_[s].lines.size(); ++k) {
        if (reached[k]) {
          Examine(parts_[s], static_cast<int>(k), /*report=*/true);
        } else if (k + 1 < parts_[s].lines.size() || !parts_[s].lines[k].empty()) {
          ctx_.Warning(parts_[s].file, static_cast<int>(k) + 1, "no run ever reaches this line");
        }
        if (!parts_[s].lines[k].empty() && parts_[s].lines[k].back() == '\r')
          ctx_.Warning(
              parts_[s].file, static_cast<int>(k) + 1,
              "carriage return before the line feed; it becomes part of the line's last field");
      }
      FindCycles(parts_[s], flows[s], reached);
    }
  }

 private:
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
    Flow flow;
    const std::string& text = part.lines[k];
    const int next = k + 1;
    const std::optional<ScnLine> line = grammar_.SplitLine(text);
    if (!line) {
      if (text.empty() && k + 1 == static_cast<int>(part.lines.size()))
        Error("the run reaches the empty line after the last line feed");
      else if (std::string type; RE2::PartialMatch(text, grammar_.regTab, &type))
        Error("the line type \"" + type + "\" is not a number");
      else Error("the line does not match the grammar: a line type, a tab and the arguments");
      return flow;
    }
    const std::string& prm = line->prm;
    switch (line->type) {
      case 1: {
        const auto f = Split(prm, ',');
        if (f.size() < 3) {
          Error("a title card line needs a number, a scene name and a background");
          break;
        }
        if (!ReadInt(f[0])) Error("the title card number \"" + f[0] + "\" is not a number");
        Storable(f[1], "the chapter title");
        Storable(f[2], "the background");
        Background(f[2]);
        flow.next = {next};
        break;
      }
      case 2: {
        std::string bg = prm, extra;
        RE2::PartialMatch(prm, grammar_.regEn, &bg, &extra);
        Storable(bg, "the background");
        if (bg != "_") Background(bg);
        if (!extra.empty()) {
          Storable(extra, "the overlay command");
          StageCommand(extra, flow);
        }
        flow.next.push_back(next);
        break;
      }
      case 3:
        FaceLine(prm);
        flow.next = {next};
        flow.continues = true;
        break;
      case 4:
        Dialogue(prm, flow);
        flow.next.push_back(next);
        break;
      case 5:
        if (auto t = Target(prm, "jump")) flow.next = {*t};
        flow.continues = true;
        break;
      case 6: Choices(prm, flow); break;
      case 7: {
        std::string kind, index, op, value, target;
        if (!RE2::PartialMatch(prm, grammar_.regJmpIf, &kind, &index, &op, &value, &target)) {
          Error("a condition line needs kind, index, operator and value, and a target line");
          break;
        }
        if (kind != "1" && kind != "2")
          Warning("condition kind " + kind +
                  " is neither 1 (flag) nor 2 (parameter); it never jumps");
        if (auto i = ReadInt(index); !i || *i < 0 || *i >= kFlagCount)
          Error("condition index " + index + " is outside 0-19");
        if (op != "=" && op != ">" && op != "<") Warning("operator \"" + op + "\" never holds");
        if (auto t = Target(target, "condition")) flow.next.push_back(*t);
        flow.next.push_back(next);
        flow.continues = true;
        break;
      }
      case 8: {
        std::string kind, list;
        if (!RE2::PartialMatch(prm, grammar_.regTab, &kind, &list)) {
          Error("a switch line needs a kind, a tab and a list of lines");
          break;
        }
        if (kind != "1")
          Warning("switch kind " + kind + " is not 1; the first entry is always taken");
        const auto entries = Split(list, '#');
        if (entries.size() < 6)
          Error("the switch list has " + std::to_string(entries.size()) +
                " entries; parameter 0 takes the values 0-5, so it needs six");
        for (const std::string& e : entries)
          if (auto t = Target(e, "switch")) flow.next.push_back(*t);
        flow.continues = true;
        break;
      }
      case 9:
        if (auto n = ReadInt(prm); !n) Error("the part end \"" + prm + "\" is not a number");
        else if (*n < 1 || *n > 4) Warning("part end " + prm + " does nothing (1-4 end the part)");
        break;
      case 10: {
        const auto f = Split(prm, '\t');
        const std::optional<int> p = ReadInt(f[0]);
        const std::optional<int> ln = f.size() > 1 ? ReadInt(f[1]) : std::nullopt;
        if (!p || !ln) {
          Error("a file switch line needs a part number, a tab and a line number");
          break;
        }
        if (*p < 0 || *p >= static_cast<int>(parts_.size()) || parts_[*p].file.empty()) {
          Error("file switch to part " + f[0] + ", which has no scenario file");
          break;
        }
        if (*ln < 0 || *ln >= static_cast<int>(parts_[*p].lines.size()))
          Error("file switch to line " + f[1] + ", outside part " + f[0] + " (" +
                std::to_string(parts_[*p].lines.size()) + " lines)");
        flow.otherFile.push_back({*p, *ln});
        break;
      }
      case 11:
        SkyLine(prm);
        flow.next = {next};
        break;
      case 25: {
        const auto f = Split(prm, ',');
        if (f.size() < 4 || !ReadInt(f[1]) || !ReadInt(f[2]) || !ReadInt(f[3])) {
          Error("a scroll line needs a background and three numbers: page, move, width");
          break;
        }
        if (f[0] != ".") {
          Storable(f[0], "the background");
          Background(f[0]);
        }
        flow.next = {next};
        break;
      }
      default: Error("unknown line type " + std::to_string(line->type) + "; the run stops here");
    }
    return flow;
  }

  void Error(std::string message) {
    if (report_) ctx_.Error(part_->file, line_, std::move(message));
  }
  void Warning(std::string message) {
    if (report_) ctx_.Warning(part_->file, line_, std::move(message));
  }

  // A line index a line leads to; `written` is the target as the line writes it, for messages:
  // `choice "no&24" leads to line index 24 (scn1.txt:25), outside the file (23 lines)`.
  std::optional<int> Target(std::string_view field, const char* what,
                            std::string_view written = {}) {
    const std::optional<int> t = ReadInt(field);
    if (!t) {
      Error(std::string(what) + " target \"" + std::string(field) + "\" is not a number");
      return std::nullopt;
    }
    if (*t < 0 || *t >= static_cast<int>(part_->lines.size())) {
      Error(scn::LeadsOutside(
          std::string(what) + " \"" + std::string(written.empty() ? field : written) + "\"", *t,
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
  /// A save record joins its fields with "#" and the parts of a field with ","; a name the
  /// record stores must hold neither, or the player replaces them with spaces.
  void Storable(const std::string& value, const char* what) {
    if (value.find_first_of("#,") != std::string::npos)
      Error(std::string(what) + " \"" + value +
            "\" holds \"#\" or \",\", which a save cannot store");
  }

  void Character(const std::string& key, const char* what) {
    if (report_ && ctx_.table && ctx_.table->Chars.count(key) == 0)
      Warning(std::string(what) + " \"" + key +
              "\" has no character entry; the \"?\" entry is used");
  }

  // A stage command written without its "$" (bracket tokens, background extras).
  void StageCommand(const std::string& command, Flow& flow) {
    std::string op, arg;
    if (!RE2::PartialMatch(command, grammar_.regSpc, &op, &arg)) op = command;
    if (op == "0") {
      if (auto n = ReadInt(arg); n && *n >= 0) {
        if (auto t = Target(arg, "stage command", command)) flow.next.push_back(*t);
      }
    } else if (op == "20") {
      Background(arg);
    }
  }

  void SkyLine(const std::string& prm) {
    const auto f = Split(prm, ',');
    const std::optional<int> n = f.size() > 1 ? ReadInt(f[1]) : std::nullopt;
    if (!n) {
      Error("a sky line needs a picture and a number");
      return;
    }
    Storable(f[0], "the picture");
    switch (*n) {
      case 0:
        if (f.size() < 4) Error("sky line 0 needs a picture, 0, a height and a layout");
        Sky(f[0]);
        break;
      case 1: Sky(f[0] == "." ? "sky" : f[0]); break;
      case 2:
      case 3: Background(f[0]); break;
      case 4: Sky(f[0]); break;
      default: Warning("sky line " + f[1] + " does nothing");
    }
  }

  void FaceLine(const std::string& prm) {
    const auto items = Split(prm, '\t');
    for (std::size_t k = 0; k < items.size(); ++k) {
      std::string pos, body = items[k];
      int p = static_cast<int>(k) + 1;
      if (RE2::PartialMatch(items[k], grammar_.regAnp, &pos, &body)) {
        const std::optional<int> n = ReadInt(pos);
        if (!n || *n < 0 || *n > 5) {
          Error("face position " + pos + " is outside 0-5");
          return;
        }
        p = *n;
      } else if (p > 5) {
        Error("face item " + std::to_string(k + 1) +
              " has no position (only five items address positions 1-5)");
        return;
      }
      if (FirstCharLength(body) == body.size()) continue;  // "_" clears, one character records.
      std::string code = body, bracket;
      if (RE2::PartialMatch(body, grammar_.regEn, &code, &bracket)) {
        std::string effect = bracket, motion = "0";
        RE2::PartialMatch(bracket, grammar_.regSpc, &effect, &motion);
        if (!ReadInt(effect) || !ReadInt(motion)) {
          Error("face effect \"" + bracket + "\" is not an effect number and a motion number");
          return;
        }
        if (effect == "44" && (*ReadInt(motion) < 1 || *ReadInt(motion) > 4)) {
          Error("the Neko layout takes 1-4 faces, not " + motion);
          return;
        }
      }
      const std::size_t keyLength = FirstCharLength(code);
      if (code.size() <= keyLength || p == 0) continue;
      const std::string key = code.substr(0, keyLength), expression = code.substr(keyLength);
      if (key == "0") continue;
      Storable(code, "the face code");
      std::string base = expression, e, m;
      if (p != 3 && RE2::PartialMatch(expression, grammar_.regFaceEm, &base, &e, &m)) {
        Picture("lumoxImg/" + e, "e layer");
        Picture("lumoxImg/" + m, "m layer");
      }
      Picture("lumoxImg/" + key + base, "face");
    }
  }

  void Dialogue(const std::string& prm, Flow& flow) {
    const std::optional<std::string> text = scn::DialogueText(prm);
    if (!text) {
      Error("a dialogue line needs a speaker and a tab, or a tab, before its text");
      return;
    }
    if (std::string speaker, rest;
        RE2::PartialMatch(prm, grammar_.regTab, &speaker, &rest) && speaker != "/") {
      std::string colour = speaker, name, key;
      if (RE2::PartialMatch(speaker, grammar_.regEn, &name, &key))
        colour = key == "." || key == "o" ? name : key;
      Character(colour, "speaker");
    }
    for (std::size_t i = 0; i < text->size(); ++i) {
      if ((*text)[i] != '[') continue;
      const std::size_t j = text->find(']', i + 1);
      if (j == std::string::npos) {
        Error("\"[\" without \"]\"");
        return;
      }
      Token(text->substr(i + 1, j - i - 1), flow);
      i = j;
    }
  }

  void Token(const std::string& inner, Flow& flow) {
    const std::optional<scn::Token> token = scn::ReadToken(inner);
    if (!token) {
      Error("bracket token [" + inner + "]: the token code is not a number");
      return;
    }
    const std::string& arg = token->arg;
    std::string index, value;
    const bool param = RE2::PartialMatch(arg, grammar_.regParam, &index, &value);
    const auto checkIndex = [&] {
      const std::optional<int> i = ReadInt(index);
      if (i && *i >= 0 && *i < kFlagCount) return true;
      Error("bracket token [" + inner + "]: index " + index + " is outside 0-19");
      return false;
    };
    switch (token->code) {
      case 1:
        if (!param)
          return Error("bracket token [" + inner + "]: needs an index, \" = \" and a value");
        if (!checkIndex()) return;
        if (auto v = ReadInt(value); !v || *v < 0 || *v > 255)
          Error("bracket token [" + inner + "]: flag value " + value + " is outside 0-255");
        return;
      case 2:
      case 3:
        if (!param)
          return Error("bracket token [" + inner +
                       "]: needs an index, \" = \" and a signed number");
        if (!checkIndex()) return;
        if (value.size() < 2 || !ReadInt(value.substr(1)))
          Error("bracket token [" + inner + "]: \"" + value + "\" is not a sign and a number");
        return;
      case 4:
        if (!ks::ReadDecimal(arg))
          Error("bracket token [" + inner + "]: the wait \"" + arg + "\" is not a number");
        return;
      case 15:
        if (auto i = ReadInt(arg); !i || *i < 0 || *i >= kSysFlagCount)
          Error("bracket token [" + inner + "]: system flag index \"" + arg + "\" is outside 0-4");
        return;
      case 5:
      case 6:
      case 7:
      case 13: return;
      default: StageCommand(inner, flow);
    }
  }

  void Choices(const std::string& prm, Flow& flow) {
    for (const std::string& choice : Split(prm, '#')) {
      std::string label = choice;
      const std::size_t first = FirstCharLength(choice);
      if (ctx_.table)
        if (auto text = ctx_.table->Label(choice.substr(0, first)))
          label = *text + choice.substr(first);
      const std::size_t amp = label.rfind('&');
      std::optional<int> n =
          amp == std::string::npos ? std::nullopt : ReadInt(label.substr(amp + 1));
      if (!n) {
        Error("choice \"" + choice + "\" is not a label, \"&\" and a line number");
        continue;
      }
      if (label.front() == '#') *n += 100;  // A dark button's line lies 100 further.
      if (auto t = Target(std::to_string(*n), "choice", choice)) flow.next.push_back(*t);
    }
  }

  LintContext& ctx_;
  const std::vector<LintScenario>& parts_;
  const ScnEngine grammar_;
  const LintScenario* part_ = nullptr;
  int line_ = 0;
  bool report_ = false;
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
