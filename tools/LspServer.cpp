/*
 * Answers an editor's requests about a story folder and sends it lint findings. LspCommand reads
 * bytes, lets the framer cut them into bodies and passes each to Handle, which parses it and hands
 * it to Request or Notification; answers go out through the send function. Document notifications
 * change the workspace and mark a lint as due, and the findings are published once the input has
 * been quiet for a while. The URIs of open documents and those with published findings are kept in
 * the server between messages. An initialize request has to come before the others.
 */
#include "tools/LspServer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "scenario/GString.h"
#include "scenario/ScnSteps.h"
#include "tools/LspProtocol.h"
#include "tools/LspScenario.h"
#include "tools/StoryFolder.h"

namespace lsp {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// JSON-RPC and LSP error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kNotInitialized = -32002;

// LSP's kinds, by number.
constexpr int kSeverityError = 1, kSeverityWarning = 2;
constexpr int kSymbolModule = 2, kSymbolClass = 5, kSymbolConstant = 14;
constexpr int kItemVariable = 6, kItemKeyword = 14, kItemFile = 17;

// Quiet time after a change before the folder is linted again.
constexpr int kLintDelayMs = 150;

// Writes a colour as "#RRGGBB", or "#RRGGBBAA" when it is not opaque. Components are expected from
// 0 to 1; adding 0.5 rounds to the nearest byte, so 0.5 becomes 127.5 + 0.5 = 128, written 80.
std::string Hex(const plat::Color& c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (const float v : {c.r, c.g, c.b, c.a}) {
    const int byte = static_cast<int>(v * 255.0f + 0.5f);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  // Opaque colours are written as the label table usually writes them.
  if (out.ends_with("FF")) out.resize(7);
  return out;
}

// Both numbers count from 0, and character is in UTF-16 units, so byte offsets have to pass
// through Utf16Column first.
json Position(int line, int character) { return {{"line", line}, {"character", character}}; }

json Range(int line, int from, int to) {
  return {{"start", Position(line, from)}, {"end", Position(line, to)}};
}

// Where a request points: the document's name in the folder, its line and the byte there.
struct Place {
  std::string name;
  std::string line;
  std::size_t offset = 0;
  int lineNumber = 0;
};

}  // namespace

struct LspServer::Impl {
  static void Send(LspServer& s, const json& message) {
    // Story files may hold bytes that are not UTF-8, on which a strict dump would throw; here they
    // become replacement characters. The result is one line without indentation.
    s.send_(message.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  static void Reply(LspServer& s, const json& id, json result) {
    Send(s, {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  }
  static void Fail(LspServer& s, const json& id, int code, const std::string& message) {
    Send(s, {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
  }
  static void Notify(LspServer& s, const char* method, json params) {
    Send(s, {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }

  // An open document keeps the URI the editor gave it, as the same path can be escaped in more
  // than one way and the editor may not match another spelling to its document. Other files get a
  // URI built from their path.
  static std::string UriOf(const LspServer& s, const std::string& name) {
    if (auto it = s.uris_.find(name); it != s.uris_.end()) return it->second;
    return UriOfPath(s.workspace_.PathOf(name).lexically_normal().string());
  }
  // Goes through the name when the file has one in the workspace, so an open document still gets
  // the editor's URI.
  static std::string UriOfFile(const LspServer& s, const fs::path& path) {
    if (auto name = s.workspace_.NameOf(path)) return UriOf(s, *name);
    return UriOfPath(path.lexically_normal().string());
  }

  // A missing or mistyped member throws a json exception, which Handle turns into an error reply
  // or a log line. Nothing comes back for a URI that is not a file URI or a path the workspace has
  // no name for.
  static std::optional<std::string> NameOfUri(const LspServer& s, const json& params) {
    const std::optional<std::string> path =
        PathOfUri(params.at("textDocument").at("uri").get<std::string>());
    return path ? s.workspace_.NameOf(*path) : std::nullopt;
  }

  static std::optional<Place> PlaceOf(const LspServer& s, const json& params) {
    const std::optional<std::string> name = NameOfUri(s, params);
    if (!name) return std::nullopt;
    const int line = params.at("position").at("line").get<int>();
    const int character = params.at("position").at("character").get<int>();
    const std::vector<std::string> lines = s.workspace_.Lines(*name);
    // The editor's position can be out of step with the text held here, so a line outside it
    // yields no place. A character past the end of the line is brought back to the end by
    // ByteOffset.
    if (line < 0 || line >= static_cast<int>(lines.size())) return std::nullopt;
    const std::string& text = lines[static_cast<std::size_t>(line)];
    return Place{*name, text, ByteOffset(text, character), line};
  }

  // The reference under the cursor; one that ends at the cursor counts, as the cursor stands
  // just after a word typed.
  static std::optional<Reference> ReferenceAt(const Place& place, const GString* table) {
    const int file = ScnFileNumber(place.name);
    if (file == 0) return std::nullopt;
    for (const Reference& r : ReferencesOf(place.line, file, table))
      if (r.begin <= place.offset && place.offset <= r.end) return r;
    return std::nullopt;
  }

  static json RangeOf(const Place& place, const Reference& r) {
    return Range(place.lineNumber, Utf16Column(place.line, r.begin),
                 Utf16Column(place.line, r.end));
  }

  static json Location(const std::string& uri, int line) {
    return {{"uri", uri}, {"range", Range(line, 0, 0)}};
  }

  // --- Life cycle -----------------------------------------------------------------------------

  static json Initialize(LspServer& s, const json& params) {
    // A root given at construction wins, then rootUri, then the older rootPath, then the working
    // directory. A rootUri that is no file URI leaves root empty, so the search goes on.
    fs::path root = s.fixedRoot_;
    if (root.empty() && params.contains("rootUri") && params["rootUri"].is_string())
      root = PathOfUri(params["rootUri"].get<std::string>()).value_or("");
    if (root.empty() && params.contains("rootPath") && params["rootPath"].is_string())
      root = params["rootPath"].get<std::string>();
    if (root.empty()) root = fs::current_path();
    s.workspace_.SetRoot(fs::absolute(root).lexically_normal());
    s.initialized_ = true;
    // Change kind 1 asks for the whole text with every change. The braces build objects from pairs
    // whose first element is a string; the trigger characters form an array.
    return {{"capabilities",
             {{"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", true}}},
              {"definitionProvider", true},
              {"hoverProvider", true},
              {"completionProvider", {{"triggerCharacters", {"[", "\t", "&"}}}},
              {"documentSymbolProvider", true}}},
            {"serverInfo", {{"name", "kamishibai-tool lsp"}}}};
  }

  // --- Documents ------------------------------------------------------------------------------

  static void DidOpen(LspServer& s, const json& params) {
    const json& doc = params.at("textDocument");
    const std::optional<std::string> name = NameOfUri(s, params);
    if (!name) return;
    s.uris_[*name] = doc.at("uri").get<std::string>();
    s.workspace_.Open(*name, doc.at("text").get<std::string>());
    s.lintDue_ = true;
  }

  // Applies the changes in order, each to the text the one before it left, since its range refers
  // to that state. The result is stored after the loop, so a malformed change throws and leaves
  // the stored text as it was.
  static void DidChange(LspServer& s, const json& params) {
    const std::optional<std::string> name = NameOfUri(s, params);
    if (!name) return;
    std::string text = s.workspace_.Text(*name).value_or("");
    for (const json& change : params.at("contentChanges")) {
      std::string replacement = change.at("text").get<std::string>();
      if (!change.contains("range")) {
        text = std::move(replacement);
        continue;
      }
      // A client that sends pieces even though whole texts were asked for.
      const std::size_t from = OffsetIn(text, change.at("range").at("start"));
      // An end before the start would make the unsigned length wrap around; it is treated as an
      // insertion at from.
      const std::size_t to = std::max(from, OffsetIn(text, change.at("range").at("end")));
      text.replace(from, to - from, replacement);
    }
    s.workspace_.Open(*name, std::move(text));
    s.lintDue_ = true;
  }

  static std::size_t OffsetIn(const std::string& text, const json& position) {
    const int line = position.at("line").get<int>();
    std::size_t at = 0;
    for (int k = 0; k < line && at < text.size(); ++k) {
      const std::size_t lf = text.find('\n', at);
      at = lf == std::string::npos ? text.size() : lf + 1;
    }
    const std::size_t end = std::min(text.find('\n', at), text.size());
    return at + ByteOffset(std::string_view(text).substr(at, end - at),
                           position.at("character").get<int>());
  }

  static void DidClose(LspServer& s, const json& params) {
    const std::optional<std::string> name = NameOfUri(s, params);
    if (!name) return;
    s.workspace_.Close(*name);
    // published_ may still hold this URI; the next lint then sends it an empty list if nothing is
    // found under it.
    s.uris_.erase(*name);
    s.lintDue_ = true;
  }

  // --- Requests -------------------------------------------------------------------------------

  // The reference a request points at, with the label table it was read with.
  struct Pointed {
    Place place;
    // Kept with the reference so that callers look names up in the table it was read with, without
    // loading one a second time.
    LspWorkspace::Table table;
    Reference ref;
  };
  static std::optional<Pointed> PointedAt(const LspServer& s, const json& params) {
    std::optional<Place> place = PlaceOf(s, params);
    if (!place) return std::nullopt;
    LspWorkspace::Table table = s.workspace_.LabelTable();
    std::optional<Reference> r = ReferenceAt(*place, table.table.get());
    if (!r) return std::nullopt;
    return Pointed{std::move(*place), std::move(table), std::move(*r)};
  }

  static json Definition(LspServer& s, const json& params) {
    const std::optional<Pointed> at = PointedAt(s, params);
    if (!at) return nullptr;
    const Reference* r = &at->ref;
    const LspWorkspace::Table& table = at->table;
    switch (r->kind) {
      case Reference::Kind::Target: {
        const std::string file = ScnSourceName(r->file);
        const std::vector<std::string> lines = s.workspace_.Lines(file);
        if (r->line < 0 || r->line >= static_cast<int>(lines.size())) return nullptr;
        return Location(UriOf(s, file), r->line);
      }
      case Reference::Kind::Speaker: {
        if (!table.table) return nullptr;
        const auto& lines = table.table->CharLines;
        auto it = lines.find(r->name);
        // A speaker without an entry is shown with the "?" entry, so the jump leads there.
        if (it == lines.end()) it = lines.find("?");
        if (it == lines.end()) return nullptr;
        return Location(UriOfFile(s, table.file), it->second - 1);
      }
      case Reference::Kind::Picture: {
        const auto picture = s.workspace_.FindPicture(r->name);
        if (!picture) return nullptr;
        return Location(UriOfFile(s, picture->path), 0);
      }
    }
    return nullptr;
  }

  static json Hover(LspServer& s, const json& params) {
    const std::optional<Pointed> at = PointedAt(s, params);
    if (!at) return nullptr;
    const Reference& r = at->ref;
    std::string text;
    switch (r.kind) {
      case Reference::Kind::Target: text = TargetText(s, r); break;
      case Reference::Kind::Speaker: text = SpeakerText(at->table, r.name); break;
      case Reference::Kind::Picture: text = PictureText(s, r.name); break;
    }
    // The range lets the editor mark the whole reference, which may be more than the word under
    // the cursor.
    return {{"contents", {{"kind", "markdown"}, {"value", text}}},
            {"range", RangeOf(at->place, r)}};
  }

  static std::string TargetText(const LspServer& s, const Reference& r) {
    const std::string file = ScnSourceName(r.file);
    const std::vector<std::string> lines = s.workspace_.Lines(file);
    // Instead of staying silent, the hover says where the target leads when that is outside the
    // file.
    if (r.line < 0 || r.line >= static_cast<int>(lines.size()))
      return scn::LeadsOutside("this target", r.line, file, lines);
    std::string line = lines[static_cast<std::size_t>(r.line)];
    // A carriage return kept from a CRLF file would otherwise end up inside the code block.
    if (line.ends_with('\r')) line.pop_back();
    return "line index " + std::to_string(r.line) + " (" + file + ":" + std::to_string(r.line + 1) +
           ")\n```\n" + line + "\n```";
  }

  static std::string SpeakerText(const LspWorkspace::Table& table, const std::string& key) {
    if (!table.table) return "no label table";
    const auto& chars = table.table->Chars;
    std::string text;
    auto it = chars.find(key);
    // The notice stays in front of the "?" entry's colours, so the reader sees that they are
    // borrowed.
    if (it == chars.end()) {
      text = "\"" + key + "\" has no character entry; the \"?\" entry is used\n\n";
      it = chars.find("?");
      if (it == chars.end()) return text + "the table has no \"?\" entry either";
    }
    const GChars& c = it->second;
    return text + "**" + (c.Man().empty() ? "(no name shown)" : c.Man()) + "** (" + it->first +
           ")\n\nname colour `" + Hex(c.TalkCol()) + "` · text colour `" + Hex(c.ScnCol()) + "`";
  }

  static std::string PictureText(const LspServer& s, const std::string& name) {
    const auto picture = s.workspace_.FindPicture(name);
    if (!picture) return "no picture \"" + name + "\" (.png, .svg or .jpg)";
    std::string text = "`" + picture->file + "`" + (picture->builtIn ? " (built in)" : "");
    if (!picture->size) return text + ": size unknown";
    return text + ": " + std::to_string(picture->size->width) + " × " +
           std::to_string(picture->size->height) + " pixels";
  }

  static json Completion(LspServer& s, const json& params) {
    const std::optional<Place> place = PlaceOf(s, params);
    if (!place || ScnFileNumber(place->name) == 0) return json::array();
    json items = json::array();
    switch (SlotAt(place->line, place->offset)) {
      case Slot::None: break;
      case Slot::Speaker: {
        const LspWorkspace::Table table = s.workspace_.LabelTable();
        if (!table.table) break;
        for (const auto& [key, entry] : table.table->Chars)
          items.push_back({{"label", key}, {"kind", kItemVariable}, {"detail", entry.Man()}});
        break;
      }
      case Slot::Face: Pictures(s, "lumoxImg", items); break;
      case Slot::Background: Pictures(s, "lumoxImg/bg", items); break;
      case Slot::BracketCode:
        for (const BracketCode& c : BracketCodes())
          items.push_back({{"label", std::to_string(c.code)},
                           {"kind", kItemKeyword},
                           {"detail", c.form},
                           {"documentation", c.meaning}});
        break;
    }
    return items;
  }

  static void Pictures(const LspServer& s, const std::string& folder, json& items) {
    for (const auto& [name, builtIn] : s.workspace_.PictureNames(folder))
      items.push_back({{"label", name},
                       {"kind", kItemFile},
                       {"detail", builtIn ? "built-in picture" : "picture of the story"}});
  }

  static json Symbols(LspServer& s, const json& params) {
    const std::optional<std::string> name = NameOfUri(s, params);
    json out = json::array();
    if (!name) return out;
    const std::vector<std::string> lines = s.workspace_.Lines(*name);
    const auto width = [&](int k) { return Utf16Column(lines[k], lines[k].size()); };
    // The protocol wants a name that is not empty, hence "(untitled)", and a selectionRange inside
    // range: the range runs to the end of the last line, the selection covers the first.
    const auto symbol = [&](std::string title, std::string detail, int kind, int first, int last) {
      return json{{"name", title.empty() ? "(untitled)" : std::move(title)},
                  {"detail", std::move(detail)},
                  {"kind", kind},
                  {"range", {{"start", Position(first, 0)}, {"end", Position(last, width(last))}}},
                  {"selectionRange", Range(first, 0, width(first))}};
    };
    if (ScnFileNumber(*name) > 0) {
      for (const Chapter& c : ChaptersOf(lines))
        out.push_back(symbol(c.title, "chapter " + std::to_string(c.number) + ", " + c.bg,
                             kSymbolModule, c.first, c.last));
    } else if (*name == "GStrings.txt") {
      // Parses the text the workspace holds, so unsaved edits show. No issue list is passed, as an
      // outline reports none.
      const auto table = GString::Parse(s.workspace_.Text(*name).value_or(""), nullptr);
      const auto entries = [&](const auto& where, int kind, const auto& detail) {
        for (const auto& [key, line] : where)
          if (line >= 1 && line <= static_cast<int>(lines.size()))
            out.push_back(symbol(key, detail(key), kind, line - 1, line - 1));
      };
      entries(table->CharLines, kSymbolClass,
              [&](const std::string& k) { return table->CharName(k); });
      entries(table->LabelLines, kSymbolConstant,
              [&](const std::string& k) { return table->Label(k).value_or(""); });
    }
    return out;
  }

  // --- Dispatch -------------------------------------------------------------------------------

  static void Request(LspServer& s, const std::string& method, const json& id, const json& params) {
    // The order of the checks matters: initialize has to pass before the initialized check, and
    // shutdown sets the flag that makes the requests checked after it fail.
    if (method == "initialize") return Reply(s, id, Initialize(s, params));
    if (!s.initialized_) return Fail(s, id, kNotInitialized, "the server is not initialized");
    if (s.shutdown_) return Fail(s, id, kInvalidRequest, "the server is shutting down");
    if (method == "shutdown") {
      s.shutdown_ = true;
      return Reply(s, id, nullptr);
    }
    if (method == "textDocument/definition") return Reply(s, id, Definition(s, params));
    if (method == "textDocument/hover") return Reply(s, id, Hover(s, params));
    if (method == "textDocument/completion") return Reply(s, id, Completion(s, params));
    if (method == "textDocument/documentSymbol") return Reply(s, id, Symbols(s, params));
    Fail(s, id, kMethodNotFound, "no method " + method);
  }

  static void Notification(LspServer& s, const std::string& method, const json& params) {
    // Looked at before the initialized check, so that exit ends a server that was never
    // initialized.
    if (method == "exit") {
      s.exited_ = true;
      return;
    }
    // A notification gets no reply, so early and unknown ones are dropped in silence.
    if (!s.initialized_) return;
    if (method == "textDocument/didOpen") DidOpen(s, params);
    else if (method == "textDocument/didChange") DidChange(s, params);
    else if (method == "textDocument/didClose") DidClose(s, params);
    else if (method == "textDocument/didSave") s.lintDue_ = true;
  }
};

LspServer::LspServer(std::string root, std::function<void(const std::string&)> send)
    : fixedRoot_(std::move(root)), send_(std::move(send)) {}

void LspServer::Handle(std::string_view body) {
  if (exited_) return;
  const json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) return Impl::Fail(*this, nullptr, kParseError, "not JSON");
  // The presence of an id separates a request, which must be answered, from a notification, which
  // must not.
  const bool isRequest = message.is_object() && message.contains("id");
  const json id = isRequest ? message["id"] : json(nullptr);
  // The contains checks come first because operator[] on a const object requires the key to exist.
  // An array, and so a batch, also ends here with an error.
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    // A response to a request of ours: the server sends none, so there is nothing to match.
    if (message.is_object() && (message.contains("result") || message.contains("error"))) return;
    return Impl::Fail(*this, id, kInvalidRequest, "not a request or notification");
  }
  const std::string method = message["method"].get<std::string>();
  const json params = message.value("params", json::object());
  // Missing or mistyped parameters surface here as json exceptions: a hover without "position"
  // gets code -32602 and the exception's text. A notification cannot be answered, so its text goes
  // to stderr.
  try {
    if (isRequest) Impl::Request(*this, method, id, params);
    else Impl::Notification(*this, method, params);
  } catch (const json::exception& e) {
    if (isRequest) Impl::Fail(*this, id, kInvalidParams, method + ": " + e.what());
    else std::fprintf(stderr, "lsp: %s: %s\n", method.c_str(), e.what());
  }
}

void LspServer::PublishDiagnostics() {
  lintDue_ = false;
  // The editor replaces its whole list for a URI with each message, so the findings are gathered
  // by URI and sent in one message apiece.
  std::map<std::string, json> byUri;
  std::map<std::string, std::vector<std::string>> lines;
  for (const LintFinding& f : workspace_.Lint()) {
    auto [it, fresh] = lines.try_emplace(f.file);
    if (fresh) it->second = workspace_.Lines(f.file);
    // Findings count lines from 1. The range covers the whole line without its carriage return; a
    // line the file lacks gets an empty range.
    const int line = std::max(f.line - 1, 0);
    std::string_view text =
        line < static_cast<int>(it->second.size()) ? it->second[line] : std::string_view();
    if (text.ends_with('\r')) text.remove_suffix(1);
    json& list = byUri[Impl::UriOf(*this, f.file)];
    if (list.is_null()) list = json::array();
    list.push_back({{"range", Range(line, 0, Utf16Column(text, text.size()))},
                    {"severity", f.error ? kSeverityError : kSeverityWarning},
                    {"source", "kamishibai"},
                    {"message", f.message}});
  }
  // Open documents and those that had findings hear of every lint, so a clean one is cleared.
  for (const auto& [name, uri] : uris_)
    if (!byUri.count(uri)) byUri[uri] = json::array();
  // A URI whose findings are all gone gets one empty list here. Not entered in published_ again,
  // it is then left alone unless its document is open.
  for (const std::string& uri : published_)
    if (!byUri.count(uri)) byUri[uri] = json::array();
  published_.clear();
  for (auto& [uri, list] : byUri) {
    if (!list.empty()) published_.insert(uri);
    Impl::Notify(*this, "textDocument/publishDiagnostics",
                 {{"uri", uri}, {"diagnostics", std::move(list)}});
  }
}

int LspCommand(const std::string& root, int in, int out) {
  const auto write = [out](const std::string& body) {
    const std::string framed = Frame(body);
    // A write may take part of the bytes or be interrupted, so the loop goes on from done. On
    // failure the rest of the message is given up; the main loop ends when its input does.
    for (std::size_t done = 0; done < framed.size();) {
      const ssize_t n = ::write(out, framed.data() + done, framed.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  };
  LspServer server(root, write);
  LspFramer framer;
  char buffer[1 << 16];
  for (;;) {
    // One read can bring several messages, so the framer is emptied before waiting again; poll
    // would not report bytes already taken from the descriptor.
    while (auto next = framer.Next()) {
      if (const auto* error = std::get_if<FrameError>(&*next))
        std::fprintf(stderr, "lsp: a message dropped: %s\n", error->reason.c_str());
      else server.Handle(std::get<std::string>(*next));
      if (server.Exited()) return server.ExitCode();
    }
    pollfd fd{in, POLLIN, 0};
    // With a lint due, the wait ends after the delay; otherwise it has no limit. Bytes that arrive
    // within the 150 ms start the wait anew, so a run of keystrokes is linted once, after it
    // pauses.
    const int ready = ::poll(&fd, 1, server.LintDue() ? kLintDelayMs : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      server.PublishDiagnostics();
      continue;
    }
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 1;  // The editor went away without "exit".
    framer.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

}  // namespace lsp
