/*
 * Turns the lines of scenario files into a graph of blocks and edges and writes it as JSON, DOT or
 * SVG. ExitsOf says where one line leads; Mapper collects those answers for all parts first, then
 * floods reachability from the starts, then cuts each part into blocks, since both later steps
 * look across parts. MapCommand loads the folder, stops on errors and picks the writer by the
 * output's extension, with SVG going through a temporary DOT file. Inside Mapper, parts count from
 * 0; in the finished map, files count from 1 and a target file of 0 is the title.
 */
#include "tools/StoryMap.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <variant>

#include "platform/ContentNumber.h"
#include "platform/Files.h"
#include "platform/Utf8.h"
#include "scenario/GString.h"
#include "scenario/ScnLine.h"
#include "stage/BgRecord.h"
#include "stage/SoundCommand.h"
#include "tools/LintContext.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ks::ReadInt;

constexpr std::size_t kTextLength = 24;  // Code points of a block's text on the map.

// Dialogue text roughly as the window shows it (bracket tokens left out, "#" a break, label keys
// replaced), cut to its first `n` code points with "…" when something was left off.
std::string Shown(std::string_view s, const GString* table, std::size_t n) {
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size();) {
    // The step is at least one byte, so the loop ends whatever size utf8FirstSize gives.
    const std::string_view ch =
        s.substr(i, std::max<std::size_t>(1, plat::utf8FirstSize(s.substr(i))));
    i += ch.size();
    if (ch == "[") {
      const std::size_t close = s.find(']', i);
      // An unclosed "[" drops the rest of the text: "Hi[5 A" shows as "Hi".
      i = close == std::string_view::npos ? s.size() : close + 1;
      continue;
    }
    // The count is tested only when another visible code point turns up, so a text of exactly n
    // gets no "…", even with a bracket token behind it. A label key counts as one, however long
    // its replacement is.
    if (count++ == n) return out + "…";
    if (ch == "#") out += ' ';
    else if (auto label = table ? table->Label(ch) : std::nullopt) out += *label;
    else out += ch;
  }
  return out;
}

// Lines an editor shows: the empty piece after a final line feed is none.
int ShownLines(const std::vector<std::string>& lines) {
  // A file "a\nb\n" split at its line feeds is {"a", "b", ""} and shows 2 lines. Only one empty
  // piece is taken off, and a part without lines gives 0.
  return static_cast<int>(lines.size()) - (!lines.empty() && lines.back().empty() ? 1 : 0);
}

class Mapper {
 public:
  Mapper(const std::vector<std::vector<std::string>>& parts, const GString* table)
      : parts_(parts), table_(table) {}

  StoryMap Run(std::vector<std::string> names) {
    StoryMap map;
    map.files = std::move(names);
    // exits_ runs parallel to parts_, the empty last piece included, so the same (part, line) pair
    // indexes both.
    exits_.resize(parts_.size());
    for (std::size_t p = 0; p < parts_.size(); ++p)
      for (const std::string& line : parts_[p]) exits_[p].push_back(ExitsOf(table_, line));
    const auto reached = Reach();
    for (std::size_t p = 0; p < parts_.size(); ++p) Blocks(static_cast<int>(p), reached[p], map);
    return map;
  }

 private:
  // Where the run goes from line k of part p, as (part, line) pairs; the title is left out.
  std::vector<std::pair<int, int>> Next(int p, int k) const {
    std::vector<std::pair<int, int>> next;
    const LineExits& line = exits_[p][k];
    if (line.falls) next.push_back({p, k + 1});
    for (const auto& e : line.exits) {
      if (e.kind == "condition" && e.label == "else") next.push_back({p, k + 1});
      else if (e.line >= 0) next.push_back({e.part >= 0 ? e.part : p, e.line});
    }
    return next;
  }

  // Every part starts at line 0 from the title; file switches lead on into other parts.
  std::vector<std::vector<bool>> Reach() const {
    std::vector<std::vector<bool>> reached(parts_.size());
    std::vector<std::pair<int, int>> todo;
    for (std::size_t p = 0; p < parts_.size(); ++p) {
      reached[p].assign(parts_[p].size(), false);
      todo.push_back({static_cast<int>(p), 0});
    }
    while (!todo.empty()) {
      const auto [p, k] = todo.back();
      todo.pop_back();
      // Next may name a line past the end or a part that is not there, so pairs are checked here,
      // when popped. The part is checked before ShownLines uses it as an index, and the test for
      // lines already reached ends loops in the story.
      if (p < 0 || p >= static_cast<int>(parts_.size()) || k < 0 || k >= ShownLines(parts_[p]) ||
          reached[p][k])
        continue;
      reached[p][k] = true;
      for (auto n : Next(p, k)) todo.push_back(n);
    }
    return reached;
  }

  void Blocks(int p, const std::vector<bool>& reached, StoryMap& map) const {
    const int n = ShownLines(parts_[p]);
    if (n <= 0) return;
    // A block starts at line 0, at every target, and after every line that branches.
    std::set<int> starts{0};
    // Every part is searched, because a file switch elsewhere may land in the middle of this one.
    for (std::size_t q = 0; q < parts_.size(); ++q)
      for (int k = 0; k < ShownLines(parts_[q]); ++k) {
        const LineExits& line = exits_[q][k];
        // Halting lines end a block too. Only a block's last line can therefore have exits, which
        // is why the edges below are read from that line alone.
        if (static_cast<int>(q) == p && (!line.exits.empty() || !line.falls)) starts.insert(k + 1);
        for (const auto& e : line.exits) {
          const int part = e.part >= 0 ? e.part : static_cast<int>(q);
          if (part == p && e.line >= 0) starts.insert(e.line);
        }
      }
    const int file = p + 1;
    // Targets past the end may be among the starts; this condition and the min below cut them off.
    // With n = 10 and starts {0, 4, 12} the blocks are 0 to 3 and 4 to 9.
    for (auto it = starts.begin(); it != starts.end() && *it < n; ++it) {
      const int first = *it;
      const int last = std::min(n, std::next(it) == starts.end() ? n : *std::next(it)) - 1;
      // The first line's flag holds for the whole block: inside it each line falls into the next,
      // and no target points into its middle.
      MapBlock block{file, first, last, reached[first], "", {}};
      for (int k = first; k <= last; ++k) {
        const scn::ScnLine line = scn::ReadLine(parts_[p][k]);
        const auto* d = std::get_if<scn::Dialogue>(&line.statement);
        // A dialogue that shows as nothing, such as bracket tokens alone, leaves the text empty,
        // so the next dialogue gets its turn.
        if (d && block.text.empty()) block.text = Shown(d->text, table_, kTextLength);
        for (const std::string& c : line.commands) Music(c, block.music);
        if (d)
          for (const scn::Token& token : d->tokens) Music("$" + token.inner, block.music);
      }
      map.blocks.push_back(block);
      const LineExits& end = exits_[p][last];
      // The last shown line gets no fall-through edge, as there is no block after it. A switch
      // with a negative entry can have both this edge and exits.
      if (end.falls && last + 1 < n)
        map.edges.push_back({file, last, file, last + 1, "fall-through", ""});
      for (const auto& e : end.exits) {
        // For an exit to part 2 the file becomes 3, for part -1 it stays this file, and a negative
        // line gives file 0. An "else" on the last line points just past the end, where MapDot
        // finds no block and draws no edge.
        const int to = e.label == "else" && e.kind == "condition" ? last + 1 : e.line;
        map.edges.push_back(
            {file, last, e.line < 0 ? 0 : (e.part >= 0 ? e.part + 1 : file), to, e.kind, e.label});
      }
    }
  }

  /// The music a stage command names, if it is a well-formed music command.
  static void Music(const std::string& command, std::vector<std::string>& music) {
    if (!command.starts_with('$')) return;
    const CommandFields fields(std::string_view(command).substr(1));
    // The empty test has to come first, since All()[0] needs a field. A first field that is no
    // number compares unequal to the opcode and is turned away as well.
    if (fields.All().empty() || ReadInt(fields.All()[0]) != kSoundOpcode) return;
    const auto read = ReadSoundCommand(fields.All());
    if (const auto* c = std::get_if<SoundCommand>(&read); c && c->kind == SoundCommand::Kind::Music)
      music.push_back(c->name);
  }

  // Borrowed, like the table: the caller's lines must outlive the Mapper, which MapStory keeps
  // only for one expression.
  const std::vector<std::vector<std::string>>& parts_;
  const GString* table_;
  std::vector<std::vector<LineExits>> exits_;
};

std::string Node(int file, int line) {
  return "\"" + std::to_string(file) + ":" + std::to_string(line) + "\"";
}

std::string DotText(std::string s) {
  std::string out;
  for (char c : s) {
    // Without the backslash a quote in a story text would end the DOT string early. A line feed
    // becomes the two characters \n, which Graphviz draws as a line break.
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

// Runs Graphviz without a shell, so no name in the paths can change what runs.
bool RunDot(const fs::path& dot, const fs::path& svg, std::string& error) {
  // argv below points into these two strings, so they must stay alive and unchanged until the
  // process is started.
  const std::string input = dot.string(), output = "-o" + svg.string();
  char* argv[] = {const_cast<char*>("dot"), const_cast<char*>("-Tsvg"),
                  const_cast<char*>(output.c_str()), const_cast<char*>(input.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns an error number instead of setting errno; anything but 0 leaves no child
  // to wait for.
  if (posix_spawnp(&pid, "dot", nullptr, nullptr, argv, environ) != 0) {
    error = "cannot run Graphviz's dot (Debian package graphviz)";
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A dot ended by a signal did not exit normally, so it counts as failed, just like a nonzero
  // exit code.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = "Graphviz's dot failed";
  return false;
}

}  // namespace

LineExits ExitsOf(const GString* table, std::string_view text) {
  // Starts with no exits and no fall, which means a halt; each case below has to add what lets the
  // run go on.
  LineExits out;
  const scn::ScnLine read = scn::ReadLine(text);
  const scn::Statement& line = read.statement;
  if (const auto* d = std::get_if<scn::Dialogue>(&line)) {
    out.falls = !d->bad;  // A malformed token halts the run.
  } else if (const auto* f = std::get_if<scn::Faces>(&line)) {
    out.falls = !f->bad;
  } else if (std::holds_alternative<scn::TitleCard>(line) ||
             std::holds_alternative<scn::Background>(line) ||
             std::holds_alternative<scn::Sky>(line) || std::holds_alternative<scn::Scroll>(line)) {
    out.falls = true;
  } else if (const auto* j = std::get_if<scn::Jump>(&line)) {
    // A negative target changes nothing: the run goes on with the next line.
    if (j->target < 0) out.falls = true;
    else out.exits.push_back({"jump", "", -1, j->target});
  } else if (const auto* c = std::get_if<scn::Choice>(&line)) {
    // An entry that ReadChoice refuses gives no exit, and if it refuses them all the line counts
    // as a halt. Without a table the entries are read as they stand.
    for (const std::string& entry : c->entries) {
      const auto choice = scn::ReadChoice(table ? scn::WithLabel(entry, *table) : entry);
      if (choice) out.exits.push_back({"choice", choice->label, -1, choice->num});
    }
  } else if (const auto* c = std::get_if<scn::Condition>(&line)) {
    // With kind 1, indexText "5", op ">" and value 3 the label reads "flag 5 > 3".
    const std::string what = c->kind == 1   ? "flag "
                             : c->kind == 2 ? "parameter "
                                            : "kind " + std::to_string(c->kind) + " ";
    out.exits.push_back({"condition",
                         what + c->indexText + " " + c->op + " " + std::to_string(c->value), -1,
                         c->target});
    // falls stays false, so the way on to the next line shows up once, as "else", and not again as
    // a fall-through edge.
    out.exits.push_back({"condition", "else", -1, 0});
  } else if (const auto* sw = std::get_if<scn::Switch>(&line)) {
    for (std::size_t v = 0; v < sw->entries.size(); ++v)
      if (auto t = ReadInt(sw->entries[v])) {
        if (*t < 0) out.falls = true;
        else out.exits.push_back({"switch", std::to_string(v), -1, *t});
      }
  } else if (const auto* end = std::get_if<scn::PartEnd>(&line)) {
    out.exits.push_back({"part end", std::to_string(end->n), -1, -1});
  } else if (const auto* fs = std::get_if<scn::FileSwitch>(&line)) {
    out.exits.push_back({"file switch", "", fs->part, fs->line});
  }
  return out;  // Malformed: the run halts here.
}

StoryMap MapStory(const std::vector<std::vector<std::string>>& parts,
                  std::vector<std::string> names, const GString* table) {
  return Mapper(parts, table).Run(std::move(names));
}

std::string MapJson(const StoryMap& map) {
  // ordered_json writes keys in the order they are added here; the plain json type would sort
  // them.
  nlohmann::ordered_json blocks = nlohmann::ordered_json::array(),
                         edges = nlohmann::ordered_json::array();
  for (const MapBlock& b : map.blocks) {
    nlohmann::ordered_json block = {{"file", b.file},
                                    {"first", b.first},
                                    {"last", b.last},
                                    {"reachable", b.reachable},
                                    {"text", b.text}};
    // Music, and the label of an edge below, are left out when empty, so a reader of the file must
    // allow for the missing key.
    if (!b.music.empty()) block["music"] = b.music;
    blocks.push_back(block);
  }
  for (const MapEdge& e : map.edges) {
    nlohmann::ordered_json edge = {{"from", {{"file", e.fromFile}, {"line", e.fromLine}}}};
    // A reader meets either the string "title" or an object with file and line. Both arms are
    // spelled out as ordered_json because the conditional needs one type.
    edge["to"] = e.toFile == 0 ? nlohmann::ordered_json("title")
                               : nlohmann::ordered_json{{"file", e.toFile}, {"line", e.toLine}};
    edge["kind"] = e.kind;
    if (!e.label.empty()) edge["label"] = e.label;
    edges.push_back(edge);
  }
  return nlohmann::ordered_json{{"blocks", blocks}, {"edges", edges}}.dump(1) + "\n";
}

std::string MapDot(const StoryMap& map) {
  std::string dot =
      "digraph story {\n  rankdir=TB;\n  newrank=true;\n"
      "  node [shape=box, style=\"rounded,filled\", fillcolor=white, fontsize=10];\n"
      "  edge [fontsize=9];\n";
  // One column per part: a cluster each, side by side.
  for (int file = 1; file <= static_cast<int>(map.files.size()); ++file) {
    const std::string& name = map.files[file - 1];
    if (name.empty()) continue;
    // Graphviz draws a frame around a subgraph only if its name begins with "cluster".
    dot +=
        "  subgraph cluster_" + std::to_string(file) + " {\n    label=\"" + DotText(name) + "\";\n";
    for (const MapBlock& b : map.blocks) {
      if (b.file != file) continue;
      std::string label = "lines " + std::to_string(b.first) +
                          (b.last > b.first ? "–" + std::to_string(b.last) : "");
      if (!b.text.empty()) label += "\n" + b.text;
      for (const std::string& music : b.music) label += "\n♪ " + (music.empty() ? "(stop)" : music);
      dot += "    " + Node(b.file, b.first) + " [label=\"" + DotText(label) + "\"" +
             (b.reachable ? "" : ", fillcolor=grey80, fontcolor=grey40") + "];\n";
    }
    dot += "  }\n";
  }
  dot += "  title [label=\"title\", shape=ellipse];\n";
  // Each edge leads to the block that starts at its target.
  std::map<std::pair<int, int>, int> blockAt;
  for (const MapBlock& b : map.blocks)
    for (int k = b.first; k <= b.last; ++k) blockAt[{b.file, k}] = b.first;
  for (const MapEdge& e : map.edges) {
    // The count test goes first because operator[] would add a line that is in no block, with 0 as
    // its start.
    const int from =
        blockAt.count({e.fromFile, e.fromLine}) ? blockAt[{e.fromFile, e.fromLine}] : e.fromLine;
    std::string to = "title";
    if (e.toFile != 0) {
      auto it = blockAt.find({e.toFile, e.toLine});
      if (it == blockAt.end()) continue;  // A target outside the file: lint reports it.
      to = Node(e.toFile, it->second);
    }
    std::string attributes;
    if (e.kind == "choice" || e.kind == "condition" || e.kind == "switch")
      attributes = "label=\"" + DotText(e.label) + "\"";
    if (e.kind == "choice") attributes += ", color=blue, fontcolor=blue";
    // Replaces the attributes instead of adding to them: these edges are dashed and carry no
    // label.
    if (e.kind == "file switch" || e.kind == "part end") attributes = "style=dashed";
    dot += "  " + Node(e.fromFile, from) + " -> " + to +
           (attributes.empty() ? "" : " [" + attributes + "]") + ";\n";
  }
  return dot + "}\n";
}

int MapCommand(const std::string& dir, const std::string& out, std::ostream& err) {
  const fs::path path(out);
  const std::string ext = path.extension().string();
  // Checked before the folder is loaded, so a wrong name fails at once. The comparison is exact:
  // ".SVG" is refused.
  if (ext != ".json" && ext != ".dot" && ext != ".svg") {
    err << out << ":1: error: the map is written as .json, .dot or .svg\n";
    return 1;
  }
  LintContext ctx(dir);
  // What packing a story folder's sources found; the rest is lint's to report.
  for (const LintFinding& f : ctx.findings) err << FormatFinding(f) << "\n";
  // A map without a source that could not be read would show a story that is not there.
  if (!ctx.mounted || std::any_of(ctx.findings.begin(), ctx.findings.end(),
                                  [](const LintFinding& f) { return f.error; }))
    return 1;
  LintLabelTable(ctx);  // For the labels of choices.
  std::vector<std::vector<std::string>> parts;
  std::vector<std::string> names;
  bool unreadable = false;
  // The loop goes on past an unreadable part, so the errors of each one are printed before the
  // command gives up. parts and names grow together and share their index.
  for (const LintScenario& part : ReadParts(ctx)) {
    for (const LintFinding& f : ctx.findings)
      if (part.unreadable && f.error && f.file == part.file) err << FormatFinding(f) << "\n";
    unreadable |= part.unreadable;
    parts.push_back(part.lines);
    names.push_back(part.file);
  }
  if (unreadable) return 1;
  const StoryMap map = MapStory(parts, names, ctx.table.get());
  std::string error;
  // Leaves the whole message in error, which RunDot fills too, so the failures of all three
  // formats end at the same print below.
  const auto write = [&](const std::string& file, const std::string& text) {
    if (plat::writeWholeFile(file, text, &error)) return true;
    error = "cannot write \"" + file + "\": " + error;
    return false;
  };
  if (ext == ".json") {
    if (write(out, MapJson(map))) return 0;
  } else if (ext == ".dot") {
    if (write(out, MapDot(map))) return 0;
  } else {
    // For "story.svg" this is "story.svg.dot", next to the output.
    const fs::path dot = fs::path(out + ".dot");
    const bool ok = write(dot.string(), MapDot(map)) && RunDot(dot, path, error);
    std::error_code ec;
    // Runs after a failure as well. The error code overload keeps a failed removal from throwing
    // or changing the result.
    fs::remove(dot, ec);
    if (ok) return 0;
  }
  err << plat::printable(out) << ":1: error: " << error << "\n";
  return 1;
}
