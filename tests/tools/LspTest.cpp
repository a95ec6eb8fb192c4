// kamishibai-tool lsp: the server answered over strings, as an editor's client talks to it; the
// framing, the URIs, the UTF-16 columns and the picture sizes it relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../platform/TestWorld.h"
#include "platform/Files.h"
#include "tools/Lint.h"
#include "tools/LspProtocol.h"
#include "tools/LspServer.h"
#include "tools/PictureSize.h"

namespace {

namespace fs = std::filesystem;
using kstest::TempFolder;
using nlohmann::json;

const fs::path kStory = KS_TEST_DATA_DIR "/story";

// A scripted editor: requests in, the server's messages out.
struct Client {
  // The server is given an empty root, so it learns the folder from the rootUri of the initialize
  // request. The callback holds this, so a Client must stay where it was built.
  explicit Client(const fs::path& root)
      : root(root),
        server("", [this](const std::string& body) { sent.push_back(json::parse(body)); }) {
    const json reply = Request("initialize", {{"rootUri", lsp::UriOfPath(root.string())},
                                              {"capabilities", json::object()}});
    EXPECT_TRUE(reply.contains("result")) << reply;
    Notify("initialized", json::object());
  }

  std::string Uri(const std::string& name) const { return lsp::UriOfPath((root / name).string()); }

  // Handle runs to its end before it returns, so any reply is already in sent at that point and
  // nothing has to wait.
  void Send(const json& message) { server.Handle(message.dump()); }
  void Notify(const std::string& method, const json& params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  json Request(const std::string& method, const json& params) {
    const int id = ++lastId;
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    // The reply is picked by its id, since notifications may lie around it, and is taken out of
    // the list. It is copied before the erase, which invalidates the iterator.
    for (auto it = sent.begin(); it != sent.end(); ++it) {
      if (it->value("id", json()) != id) continue;
      json reply = *it;
      sent.erase(it);
      return reply;
    }
    // A missing reply is recorded as a failure, and the null returned lets the test go on.
    ADD_FAILURE() << "no reply to " << method;
    return {};
  }
  // Line and character count from 0, the character in UTF-16 units, as the protocol has it. The
  // result is null where the server finds nothing at that place.
  json At(const std::string& method, const std::string& name, int line, int character) {
    return Request("textDocument/" + method,
                   {{"textDocument", {{"uri", Uri(name)}}},
                    {"position", {{"line", line}, {"character", character}}}})["result"];
  }
  void Open(const std::string& name, const std::string& text) {
    Notify("textDocument/didOpen",
           {{"textDocument",
             {{"uri", Uri(name)}, {"languageId", "text"}, {"version", 1}, {"text", text}}}});
  }
  // A change without a range replaces the whole text of the document. The smaller kind, with a
  // range, is sent by hand in the diagnostics test.
  void Change(const std::string& name, const std::string& text) {
    Notify("textDocument/didChange", {{"textDocument", {{"uri", Uri(name)}, {"version", 2}}},
                                      {"contentChanges", {{{"text", text}}}}});
  }
  // The diagnostics published by one lint, by URI.
  std::map<std::string, json> Lint() {
    // A lint has to be due, so there must have been an open, a change or a close since the last
    // one. Calling this twice in a row is not meant.
    EXPECT_TRUE(server.LintDue());
    // Earlier messages are dropped first, so the map holds what this lint published and nothing
    // older.
    sent.clear();
    server.PublishDiagnostics();
    std::map<std::string, json> out;
    for (const json& m : sent)
      if (m["method"] == "textDocument/publishDiagnostics")
        out[m["params"]["uri"]] = m["params"]["diagnostics"];
    sent.clear();
    return out;
  }

  fs::path root;
  lsp::LspServer server;
  // Filled by the server's callback. It is declared after server and so built after it, which
  // holds because messages are sent from the constructor's body onwards.
  std::vector<json> sent;
  int lastId = 0;
};

// A copy of the test story to edit.
struct Story : TempFolder {
  Story() {
    for (const char* name : {"scn1.txt", "scn2.txt", "scn3.txt", "GStrings.txt", "KPW_menu.txt"})
      fs::copy_file(kStory / name, path / name);
  }
  // Reads the disk, not the server's buffer, so after a change it still gives the sound text.
  std::string Read(const std::string& name) const {
    std::string text;
    EXPECT_TRUE(plat::readWholeFile((path / name).string(), text));
    return text;
  }
};

// Changes the first match alone. When there is none, the check fails and the replace that follows
// throws, so no test runs on with an unchanged text.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// One document goes through its life: opened with a fault, changed to a second fault, put right,
// broken again by a small insertion and closed unsaved. After each step the published list has to
// match the text that counts at that moment, the buffer while it is open and the disk once it is
// closed.
TEST(Lsp, DiagnosticsAreTheLintOfTheUnsavedTextsAndClearOnceFixed) {
  Story story;
  Client client(story.path);
  // The jump "5\t36" becomes "5\t360" in the buffer only; the file on disk stays sound.
  const std::string broken = Replace(story.Read("scn1.txt"), "5\t36\n", "5\t360\n");
  client.Open("scn1.txt", broken);
  // This text is the same as on disk. It is opened to show that a document without findings gets
  // an empty list of its own.
  client.Open("GStrings.txt", story.Read("GStrings.txt"));
  std::map<std::string, json> published = client.Lint();
  // An open document without findings hears that it has none.
  EXPECT_EQ(published.at(client.Uri("GStrings.txt")), json::array());

  // What lint reports for the folder as if the buffer had been saved, finding for finding.
  const std::vector<LintFinding> expected =
      LintResources(story.path.string(), nullptr, {{"scn1.txt", broken}});
  // Both sides are turned into file, line, severity and message. The protocol's lines count from
  // 0, hence the + 1, and its severities are 1 for an error and 2 for a warning.
  std::vector<std::string> want, got;
  for (const LintFinding& f : expected)
    want.push_back(f.file + ":" + std::to_string(f.line) + ":" + (f.error ? "1" : "2") + ":" +
                   f.message);
  for (const auto& [uri, list] : published)
    for (const json& d : list)
      got.push_back(uri.substr(lsp::UriOfPath(story.path.string()).size() + 1) + ":" +
                    std::to_string(d["range"]["start"]["line"].get<int>() + 1) + ":" +
                    std::to_string(d["severity"].get<int>()) + ":" +
                    d["message"].get<std::string>());
  // The published lists come ordered by URI and lint's findings in lint's own order, so both are
  // sorted before they are compared.
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
  const json& scn1 = published[client.Uri("scn1.txt")];
  ASSERT_EQ(scn1.size(), 1u) << scn1;
  EXPECT_EQ(scn1[0]["message"],
            "jump \"360\" leads to line index 360 (scn1.txt:361), outside the file (58 lines)");
  EXPECT_EQ(scn1[0]["range"], json::parse(R"({"start": {"line": 32, "character": 0},
                                              "end": {"line": 32, "character": 5}})"));

  // A Japanese line is measured in UTF-16 units: "4\tZ\tおはよう、Ⓐ。[6 B 1]Good morning!" is
  // 31 of them (and 45 bytes).
  client.Change("scn1.txt", Replace(broken, "4\tB\tおはよう、", "4\tZ\tおはよう、"));
  const json z = client.Lint()[client.Uri("scn1.txt")];
  // The text still contains the broken jump as well, so the speaker's warning is looked up by its
  // beginning, not by its place in the list.
  const auto speaker = std::find_if(z.begin(), z.end(), [](const json& d) {
    return d["message"].get<std::string>().starts_with("speaker \"Z\"");
  });
  ASSERT_NE(speaker, z.end()) << z;
  EXPECT_EQ((*speaker)["range"], json::parse(R"({"start": {"line": 4, "character": 0},
                                                 "end": {"line": 4, "character": 31}})"));

  // The buffer now equals the file on disk. The empty list is still published, since otherwise an
  // editor would go on showing the old findings.
  client.Change("scn1.txt", story.Read("scn1.txt"));
  EXPECT_EQ(client.Lint()[client.Uri("scn1.txt")], json::array());

  // A piece of text at a UTF-16 place: "[" after "4\tA\tおはよう！" (character 9, byte 19).
  client.Notify(
      "textDocument/didChange",
      {{"textDocument", {{"uri", client.Uri("scn1.txt")}, {"version", 3}}},
       {"contentChanges",
        {{{"range",
           {{"start", {{"line", 2}, {"character", 9}}}, {"end", {{"line", 2}, {"character", 9}}}}},
          {"text", "["}}}}});
  const json token = client.Lint()[client.Uri("scn1.txt")];
  ASSERT_EQ(token.size(), 1u) << token;
  // The message counts its column in bytes from 1, unlike the request. "4\tA\t" is 4 bytes and the
  // five Japanese characters 3 each, so the inserted bracket is at byte 19, which is column 20.
  EXPECT_EQ(token[0]["message"], "token [[1 3 = 1] has no numeric code (column 20)");

  // Closed unsaved, the file on disk counts again.
  client.Notify("textDocument/didClose", {{"textDocument", {{"uri", client.Uri("scn1.txt")}}}});
  // The edit lived in the buffer alone, so closing the document is enough to make the finding go
  // away.
  EXPECT_EQ(client.Lint()[client.Uri("scn1.txt")], json::array());
}

TEST(Lsp, GoesToTheLineATargetNamesAndToASpeakersEntry) {
  Story story;
  Client client(story.path);
  // Lines and characters count from 0 on both sides. The targets written in a scenario count from
  // 0 as well, so the jump "5\t36" must lead to toLine 36 with nothing added.
  struct Case {
    const char* what;
    const char* file;
    int line, character;
    const char* toFile;
    int toLine;
  };
  // In "6\t①&31#②&33" the 31 starts at character 4 and the 33 at character 9. The dark choice must
  // arrive at 102, which is its written target plus 100. A speaker without an entry leads to the
  // "?" entry that stands in for it.
  const Case cases[] = {
      {"jump", "scn1.txt", 32, 3, "scn1.txt", 36},
      // "6\t①&31#②&33": UTF-16 column 9 is the second target, byte 9 is inside "②".
      {"second choice", "scn1.txt", 30, 9, "scn1.txt", 33},
      {"first choice", "scn1.txt", 30, 4, "scn1.txt", 31},
      // "④" is labelled "#ぶんたを呼ぶ", a dark button 100 lines further.
      {"dark choice", "scn2.txt", 98, 9, "scn2.txt", 102},
      {"condition", "scn1.txt", 34, 10, "scn1.txt", 36},
      {"switch entry", "scn1.txt", 38, 7, "scn1.txt", 41},
      {"file switch", "scn1.txt", 52, 3, "scn1.txt", 53},
      {"speaker", "scn1.txt", 2, 2, "GStrings.txt", 3},
      {"speaker of colour key", "scn1.txt", 12, 3, "GStrings.txt", 11},
      {"speaker without entry", "scn2.txt", 47, 3, "GStrings.txt", 1},
  };
  for (const Case& c : cases) {
    const json to = client.At("definition", c.file, c.line, c.character);
    // A miss gives null, and the fields read below need an object, hence ASSERT.
    ASSERT_TRUE(to.is_object()) << c.what << ": " << to;
    EXPECT_EQ(to["uri"], client.Uri(c.toFile)) << c.what;
    EXPECT_EQ(to["range"]["start"]["line"], c.toLine) << c.what;
  }
  // Not on a reference, outside the file, or a target beyond the end: nothing.
  EXPECT_TRUE(client.At("definition", "scn1.txt", 6, 5).is_null());
  // A line past the end of the file is answered with null, not with an error.
  EXPECT_TRUE(client.At("definition", "scn1.txt", 999, 0).is_null());
  // Until here no document was open and the answers came from the disk. The opened text now
  // counts, and its target 360 lies beyond the 58 lines.
  client.Open("scn1.txt", Replace(story.Read("scn1.txt"), "5\t36\n", "5\t360\n"));
  EXPECT_TRUE(client.At("definition", "scn1.txt", 32, 3).is_null());
}

TEST(Lsp, HoverShowsTheSpeakerThePictureSizeAndTheTargetLine) {
  Story story;
  // A PNG of 3 × 2 pixels (its head is all the size takes) and an SVG sized by its viewBox.
  story.put("lumoxImg/bg/tiny.png",
            std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02", 24));
  // There is no width or height, so the size shown must come from the last two numbers of the
  // viewBox.
  story.put("lumoxImg/Aboxed.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 50">)");
  // Each line serves one hover below: a background that is a PNG, a face that is an SVG, and a
  // background with no file at all.
  story.put("scn3.txt", "2\ttiny\n3\tAboxed\n2\tnowhere\n4\tA\tend\n9\t4");
  Client client(story.path);
  // For the places where something is expected: a null result has no text, and get would throw.
  const auto hover = [&](const char* file, int line, int character) {
    return client.At("hover", file, line, character)["contents"]["value"].get<std::string>();
  };
  EXPECT_EQ(hover("scn1.txt", 2, 2),
            "**あかり** (A)\n\nname colour `#FFC2D1` · text colour `#8A3050`");
  EXPECT_TRUE(hover("scn1.txt", 25, 2).starts_with("**ネコ神さま** (N)"));
  EXPECT_TRUE(hover("scn2.txt", 47, 2).starts_with("\"車掌\" has no character entry; the \"?\""));
  EXPECT_EQ(hover("scn3.txt", 0, 3), "`lumoxImg/bg/tiny.png`: 3 × 2 pixels");
  EXPECT_EQ(hover("scn3.txt", 1, 4), "`lumoxImg/Aboxed.svg`: 40 × 50 pixels");
  // The story has no room1 of its own, so the picture comes from the built-in resources and the
  // text says so.
  EXPECT_EQ(hover("scn1.txt", 0, 12), "`lumoxImg/bg/room1.svg` (built in): 768 × 1148 pixels");
  // A face with layers: the face, its e layer and its m layer ("3\tAsmile.e2.m1\t…").
  EXPECT_EQ(hover("scn1.txt", 16, 3).substr(0, 24), "`lumoxImg/Asmile.svg` (b");
  EXPECT_EQ(hover("scn3.txt", 2, 4), "no picture \"lumoxImg/bg/nowhere\" (.png, .svg or .jpg)");
  // The index is given as written, 36, together with the line an editor shows, 37, and then the
  // target line itself.
  EXPECT_EQ(hover("scn1.txt", 32, 3), "line index 36 (scn1.txt:37)\n```\n7\t1\t3\t= 1\t38\n```");
  const json range = client.At("hover", "scn1.txt", 30, 9)["range"];
  // The range from 9 to 11 takes in just the two digits of "33", the end being exclusive. An
  // editor can mark the reference without the "&" before it.
  EXPECT_EQ(range["start"]["character"], 9);
  EXPECT_EQ(range["end"]["character"], 11);
  EXPECT_TRUE(client.At("hover", "scn1.txt", 6, 5).is_null());
}

TEST(Lsp, CompletesSpeakersPicturesAndBracketCodes) {
  Story story;
  story.put("lumoxImg/bg/mine.svg", "<svg width='1' height='1'>");
  Client client(story.path);
  // Each line stops where a writer would ask for help: after the tab of a speech, after an opening
  // bracket, after the tab of a background, after the "&" of a face line and in the third item of
  // a title card.
  client.Open("scn3.txt", "4\t\n4\tA\tあ[\n2\t\n3\t1&\n1\t1,朝,\n");
  // Gives the label and detail of each item, with an empty detail where the item has none.
  const auto labels = [&](int line, int character) {
    std::map<std::string, std::string> out;
    for (const json& item : client.At("completion", "scn3.txt", line, character))
      out[item["label"]] = item.value("detail", "");
    return out;
  };
  const auto speakers = labels(0, 2);
  EXPECT_EQ(speakers.at("A"), "あかり");
  EXPECT_EQ(speakers.at("ミカ"), "ミカ");
  const auto codes = labels(1, 7);
  EXPECT_EQ(codes.at("4"), "[4 ticks]");
  EXPECT_EQ(codes.count("16"), 1u);
  const auto backgrounds = labels(2, 2);
  // The detail tells where a picture comes from. Both kinds are offered in one list, as the story
  // is layered over the built-in pictures.
  EXPECT_EQ(backgrounds.at("mine"), "picture of the story");
  EXPECT_EQ(backgrounds.at("room1"), "built-in picture");
  EXPECT_EQ(labels(3, 4).count("Asmile"), 1u);
  EXPECT_EQ(labels(4, 7).count("room1"), 1u);
  EXPECT_TRUE(labels(0, 1).empty());  // Still the line type.
}

// The same request gives two kinds of outline, depending on the file: chapters for a scenario and
// entries for the label table.
TEST(Lsp, TitleCardsAreTheChaptersAndTheTableListsItsEntries) {
  Story story;
  Client client(story.path);
  const json chapters =
      client.Request("textDocument/documentSymbol",
                     {{"textDocument", {{"uri", client.Uri("scn1.txt")}}}})["result"];
  ASSERT_EQ(chapters.size(), 2u) << chapters;
  EXPECT_EQ(chapters[0]["name"], "はじまりの朝");
  EXPECT_EQ(chapters[0]["detail"], "chapter 1, room1");
  EXPECT_EQ(chapters[0]["range"]["end"]["line"], 50);
  EXPECT_EQ(chapters[1]["name"], "夜の神社(Night)");
  EXPECT_EQ(chapters[1]["selectionRange"]["start"]["line"], 51);
  EXPECT_EQ(chapters[1]["selectionRange"]["end"]["character"], 21);
  const json entries =
      client.Request("textDocument/documentSymbol",
                     {{"textDocument", {{"uri", client.Uri("GStrings.txt")}}}})["result"];
  // Searches the list by name. A name that is absent gives null, which then fails the comparison
  // of its detail.
  const auto named = [&](const std::string& name) {
    for (const json& e : entries)
      if (e["name"] == name) return e;
    return json();
  };
  EXPECT_EQ(named("A")["detail"], "あかり");
  EXPECT_EQ(named("ZENPEN")["detail"], "第一部");
}

TEST(Lsp, BadMessagesGetErrorsAndTheSessionGoesOn) {
  Story story;
  // Gives the error code of the last message sent for this body, or 0. The 0 stands both for a
  // reply without an error and for no message at all, which is what a notification should bring.
  const auto errorOf = [](lsp::LspServer& server, std::vector<json>& sent, std::string body) {
    sent.clear();
    server.Handle(body);
    return sent.empty() || !sent.back().contains("error") ? 0
                                                          : sent.back()["error"]["code"].get<int>();
  };
  // Declared before the server, whose callback refers to it, so that it outlives the server.
  std::vector<json> sent;
  lsp::LspServer server(story.path.string(),
                        [&](const std::string& body) { sent.push_back(json::parse(body)); });
  // The order of the calls matters from here on. Before initialize a request gets -32002, and
  // after shutdown one gets -32600. The cases in between need a running session.
  EXPECT_EQ(errorOf(server, sent, R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover"})"),
            -32002);
  EXPECT_EQ(errorOf(server, sent, R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":{}})"),
            0);
  // The codes are those of JSON-RPC: -32700 for text that is not JSON, -32600 for JSON that is no
  // request, -32601 for an unknown method and -32602 for wrong parameters.
  EXPECT_EQ(errorOf(server, sent, "{not json"), -32700);
  EXPECT_EQ(errorOf(server, sent, R"([1, 2])"), -32600);
  EXPECT_EQ(errorOf(server, sent, R"({"jsonrpc":"2.0","id":3,"method":"no/such"})"), -32601);
  EXPECT_EQ(
      errorOf(server, sent,
              R"({"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":{"position":7}})"),
      -32602);
  // A notification with wrong parameters gets no answer; the session goes on. (A range without
  // its end was once read past the JSON object.)
  const std::string uri = lsp::UriOfPath((story.path / "scn1.txt").string());
  EXPECT_EQ(
      errorOf(server, sent,
              R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":)"
              R"({"uri":")" +
                  uri +
                  R"("},"contentChanges":[{"range":{"start":)"
                  R"({"line":0,"character":0}},"text":"x"}]}})"),
      0);
  EXPECT_EQ(
      errorOf(server, sent, R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":1})"), 0);
  EXPECT_EQ(errorOf(server, sent, R"({"jsonrpc":"2.0","id":5,"method":"shutdown"})"), 0);
  EXPECT_EQ(errorOf(server, sent, R"({"jsonrpc":"2.0","id":6,"method":"textDocument/hover"})"),
            -32600);
  // Shutdown was answered above, so leaving now counts as orderly and the exit code is 0.
  server.Handle(R"({"jsonrpc":"2.0","method":"exit"})");
  EXPECT_TRUE(server.Exited());
  EXPECT_EQ(server.ExitCode(), 0);

  lsp::LspServer leaving(story.path.string(), [](const std::string&) {});
  leaving.Handle(R"({"jsonrpc":"2.0","method":"exit"})");
  EXPECT_TRUE(leaving.Exited());
  EXPECT_EQ(leaving.ExitCode(), 1);  // No shutdown first.
}

// Each input is fed once whole and once byte by byte, and both ways must give the same bodies and
// reasons. A framer that depended on how the bytes are cut up would differ between the two.
TEST(LspProtocol, FramesWholeSplitAndBrokenMessages) {
  const std::string a = lsp::Frame(R"({"a":1})"), b = lsp::Frame("{}");
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> out;  // Bodies, or "!" and the start of a reason.
  };
  // After a header that cannot be used, the framer must pick up again at the next one, so those
  // inputs end with a sound message that has to come out. The 9000 bytes exceed the 8192 allowed
  // for a header and must give one reason, not a second for the rest.
  const Case cases[] = {
      {"two in one", a + b, {R"({"a":1})", "{}"}},
      {"with a content type",
       "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-length: 2\r\n\r\n{}",
       {"{}"}},
      {"no length", "Content-Type: x\r\n\r\n" + b, {"!a header without Content-Length", "{}"}},
      {"a bad length", "Content-Length: 2x\r\n\r\n" + b, {"!Content-Length \"2x\"", "{}"}},
      {"no colon", "Content-Length 2\r\n\r\n" + b, {"!a header line without a colon", "{}"}},
      {"too long a body", "Content-Length: 99999999999\r\n\r\n", {"!a body of 99999999999"}},
      {"an endless header", std::string(9000, 'x'), {"!a header longer than 8 KiB"}},
      {"incomplete", "Content-Length: 5\r\n\r\n{}", {}},
  };
  for (const Case& c : cases) {
    for (const bool byteByByte : {false, true}) {
      lsp::LspFramer framer;
      std::vector<std::string> got;
      // Takes out all that is ready, since one feed may complete several messages. Reasons are
      // marked with "!" to tell them from bodies.
      const auto drain = [&] {
        while (auto next = framer.Next()) {
          if (auto* body = std::get_if<std::string>(&*next)) got.push_back(*body);
          else got.push_back("!" + std::get<lsp::FrameError>(*next).reason);
        }
      };
      if (byteByByte) {
        for (const char ch : c.input) {
          framer.Feed(std::string_view(&ch, 1));
          drain();
        }
      } else {
        framer.Feed(c.input);
        drain();
      }
      ASSERT_EQ(got.size(), c.out.size()) << c.what << (byteByByte ? " byte by byte" : "");
      // Only the length of the expected text is compared, so a reason may go on after the part
      // named in the table.
      for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_EQ(got[k].substr(0, c.out[k].size()), c.out[k]) << c.what;
    }
  }
  // A refused body is skipped unread, and the message after it is read.
  lsp::LspFramer framer;
  // The refusal must come from the header alone, before a single byte of the body has arrived.
  framer.Feed("Content-Length: " + std::to_string(lsp::kMaxBody + 3) + "\r\n\r\n");
  EXPECT_TRUE(std::holds_alternative<lsp::FrameError>(*framer.Next()));
  // Exactly as many bytes as were announced are fed, and then a message. Skipping one too few or
  // too many would spoil the header of that message.
  framer.Feed(std::string(lsp::kMaxBody + 3, ' ') + b);
  EXPECT_EQ(std::get<std::string>(*framer.Next()), "{}");
}

TEST(LspProtocol, CountsColumnsInUtf16AndEscapesUris) {
  struct Case {
    const char* line;
    std::size_t offset;
    int column;
  };
  const Case cases[] = {
      {"abc", 2, 2}, {"4\tあい", 5, 3},  // "あ" is 3 bytes and one unit.
      {"😀a", 4, 2},                      // Beyond the BMP: 4 bytes, two units.
      {"😀a", 5, 3},  {"ab", 9, 2},       // Past the end: the end.
  };
  // Each row is checked in both directions. "4\tあい" has byte 5 after the digit, the tab and one
  // 3-byte character, which makes column 3. An offset past the end cannot come back as it was, so
  // the way back is compared with the length of the line.
  for (const Case& c : cases) {
    EXPECT_EQ(lsp::Utf16Column(c.line, c.offset), c.column) << c.line;
    EXPECT_EQ(lsp::ByteOffset(c.line, c.column), std::min(c.offset, std::strlen(c.line))) << c.line;
  }
  EXPECT_EQ(lsp::ByteOffset("😀a", 1), 0u);  // Inside a surrogate pair: the character's start.
  EXPECT_EQ(lsp::ByteOffset("あい", 99), 6u);

  // Spaces and the bytes of non-ASCII characters are percent-encoded, while the slashes stay, so
  // that the path keeps its parts.
  EXPECT_EQ(lsp::UriOfPath("/tmp/物語 1/scn1.txt"), "file:///tmp/%E7%89%A9%E8%AA%9E%201/scn1.txt");
  EXPECT_EQ(lsp::PathOfUri("file:///tmp/%E7%89%A9%E8%AA%9E%201/scn1.txt"), "/tmp/物語 1/scn1.txt");
  // The host localhost means this machine and is dropped. An escape cut short at the end is kept
  // as it stands.
  EXPECT_EQ(lsp::PathOfUri("file://localhost/a%2"), "/a%2");
  // Another scheme, or another host as in the next check, names no file on this machine and gives
  // no path.
  EXPECT_EQ(lsp::PathOfUri("https://example.com/a"), std::nullopt);
  EXPECT_EQ(lsp::PathOfUri("file://host/a"), std::nullopt);
}

TEST(PictureSize, ReadsPngJpegAndSvgHeads) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::pair<int, int>> size;
  };
  // The length of 24 has to be given, because the text contains zero bytes and would otherwise
  // stop at the first. The width and height are the last eight of these bytes, so cutting the head
  // to 20 loses the height.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x03\0\0\0\x04\x7c", 24);
  // A JPEG frame states its height before its width, so the pair expected below, 600 by 300, is in
  // the opposite order. The first 8 bytes alone end before the frame.
  const std::string jpeg("\xFF\xD8\xFF\xE0\0\x04\0\0\xFF\xC0\0\x11\x08\x01\x2c\x02\x58\x03", 18);
  // The SVG rows fix an order of choice: width and height count first, and the viewBox is used
  // where they are absent or in percent. A fraction is not rounded up, so 50.4 gives 50. A height
  // without a width is not enough for a size.
  const Case cases[] = {
      {"png", png, {{768, 1148}}},
      {"png cut short", png.substr(0, 20), std::nullopt},
      {"jpeg", jpeg, {{600, 300}}},
      {"jpeg without a frame", jpeg.substr(0, 8), std::nullopt},
      {"svg", R"(<?xml?><svg xmlns="x" width="420px" height='1024'>)", {{420, 1024}}},
      {"svg by viewBox", R"(<svg viewBox="0,0 , 40 50.4">)", {{40, 50}}},
      {"svg in percent", R"(<svg width="100%" height="100%" viewBox="0 0 8 9">)", {{8, 9}}},
      {"stroke-width is no width", R"(<svg stroke-width="3" height="4">)", std::nullopt},
      {"svg without a size", "<svg>", std::nullopt},
      {"no picture", "hello", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<PictureSize> size = ReadPictureSize(c.bytes);
    // Whether there is a size at all is settled first, so that the comparison below does not read
    // an empty expectation.
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.what;
    if (size) {
      EXPECT_EQ(std::make_pair(size->width, size->height), *c.size) << c.what;
    }
  }
}

}  // namespace
