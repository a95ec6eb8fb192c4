// kamishibai-tool lsp as an editor runs it: the real binary over pipes, and Neovim's own client.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "../platform/TestWorld.h"
#include "platform/Files.h"
#include "tools/LspProtocol.h"

// POSIX leaves the declaration of environ to the program. It is handed to the child so that the
// tool sees the same environment as the test.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using kstest::TempFolder;
using nlohmann::json;

const fs::path kStory = KS_TEST_DATA_DIR "/story";
const std::string kTool = KS_BIN_DIR "/kamishibai-tool";

// The test story with the jump "5\t36" on line 33 made "5\t360" on disk.
struct BrokenStory : TempFolder {
  BrokenStory() {
    for (const char* name : {"scn1.txt", "scn2.txt", "scn3.txt", "GStrings.txt", "KPW_menu.txt"})
      fs::copy_file(kStory / name, path / name);
    std::string text;
    EXPECT_TRUE(plat::readWholeFile((path / "scn1.txt").string(), text));
    // "5\t36\n" is 5 bytes long, hence the count of 5. The line feed in the search text keeps a
    // longer number from matching. No line is added, so later line numbers hold.
    text.replace(text.find("5\t36\n"), 5, "5\t360\n");
    put("scn1.txt", text);
  }
};

constexpr const char* kJumpError =
    "jump \"360\" leads to line index 360 (scn1.txt:361), outside the file (58 lines)";

// The tool's server with its standard input and output on pipes.
class ServerProcess {
 public:
  // One pipe carries requests to the child's standard input and the other carries its output back.
  // The parent keeps in[1] and out[0], and the child keeps the other two ends as its descriptors 0
  // and 1.
  explicit ServerProcess(const fs::path& root) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The originals are closed in the child after the two copies are made. If the child kept its
    // own in[1], closing the parent's end would not bring it the end of its input.
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    const std::string dir = root.string();
    // The array holds bare pointers into kTool and dir, so both strings must live until
    // posix_spawn returns. The null pointer ends the list.
    char* argv[] = {const_cast<char*>(kTool.c_str()), const_cast<char*>("lsp"),
                    const_cast<char*>(dir.c_str()), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, kTool.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The parent has closed its copy of out[1], so read returns 0 once the server has ended,
    // instead of waiting for the deadline.
    to_ = in[1];
    from_ = out[0];
  }
  // The input is closed before the wait: a server still reading then meets the end of its input,
  // whereas waiting first could block both sides. A test that has already called Wait leaves pid_
  // at -1, and nothing is waited for twice.
  ~ServerProcess() {
    if (to_ >= 0) ::close(to_);
    ::close(from_);
    if (pid_ > 0) Wait();
  }

  // ASSERT macros return from the function without a value, so this has to stay a void function.
  void Write(const std::string& bytes) {
    ASSERT_EQ(::write(to_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Send(const json& message) { Write(lsp::Frame(message.dump())); }

  // The next message, or null after ten seconds.
  json Read() {
    // The deadline covers the whole message, however many reads it takes to arrive.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      // The framer is asked before the pipe, because one read may have brought several messages.
      // Polling first could wait for bytes that are already here.
      if (auto next = framer_.Next()) return json::parse(std::get<std::string>(*next));
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd fd{from_, POLLIN, 0};
      // Time run out and a failed poll both give null, as do a closed pipe and a failed read
      // below.
      if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return {};
      char buffer[4096];
      const ssize_t n = ::read(from_, buffer, sizeof buffer);
      if (n <= 0) return {};
      framer_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }
  // Messages of other methods on the way are dropped, so what a test reads first decides what it
  // can still find later. The ten seconds apply to each message anew.
  json ReadUntil(const std::string& method) {
    for (json m = Read(); !m.is_null(); m = Read())
      if (m.value("method", "") == method) return m;
    return {};
  }
  // Notifications that arrive before the reply have no id and are dropped.
  json ReplyTo(int id) {
    for (json m = Read(); !m.is_null(); m = Read())
      if (m.value("id", json()) == id) return m;
    return {};
  }

  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Marks the process as collected, for the destructor. The result is the exit code, or -1 when
    // the process did not exit by itself.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  lsp::LspFramer framer_;
};

TEST(LspEditor, TheToolAnswersOverPipesAndLintsTheLastTextTyped) {
  BrokenStory story;
  ServerProcess server(story.path);
  const std::string uri = lsp::UriOfPath((story.path / "scn1.txt").string());
  // The server must carry on after this: the initialize request that follows is still answered.
  server.Write("Content-Type: text/plain\r\n\r\n");  // A header without a length is dropped.
  server.Send(
      {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", json::object()}});
  EXPECT_TRUE(server.ReplyTo(1).contains("result"));
  std::string text;
  ASSERT_TRUE(plat::readWholeFile((story.path / "scn1.txt").string(), text));
  server.Send({{"jsonrpc", "2.0"},
               {"method", "textDocument/didOpen"},
               {"params", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", text}}}}}});
  // Typed at once after the open: the lint that follows sees the last text only.
  const std::string typed = text.replace(text.find("5\t360\n"), 6, "5\t361\n");
  server.Send({{"jsonrpc", "2.0"},
               {"method", "textDocument/didChange"},
               {"params",
                {{"textDocument", {{"uri", uri}, {"version", 2}}},
                 {"contentChanges", {{{"text", typed}}}}}}});
  json published;
  // Other files of the folder may be published first. Reading goes on to the list for scn1.txt,
  // and ASSERT stops the loop when no message comes.
  do {
    published = server.ReadUntil("textDocument/publishDiagnostics");
    ASSERT_FALSE(published.is_null()) << "no diagnostics";
  } while (published["params"]["uri"] != uri);
  const json& list = published["params"]["diagnostics"];
  // The first list for this file must already speak of 361. A lint run between the open and the
  // change would have published 360 here.
  ASSERT_EQ(list.size(), 1u) << list;
  EXPECT_EQ(list[0]["message"],
            "jump \"361\" leads to line index 361 (scn1.txt:362), outside the file (58 lines)");
  // The exit code is 0 because shutdown came before exit; LspTest shows that exit alone gives 1.
  server.Send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
  EXPECT_TRUE(server.ReplyTo(2).contains("result"));
  server.Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
  EXPECT_EQ(server.Wait(), 0);
}

// The editor set-up the README gives for Neovim, as a writer pastes it into init.lua.
std::string ReadmeNeovimSetup() {
  std::string readme;
  EXPECT_TRUE(plat::readWholeFile(KS_TEST_DATA_DIR "/../../README.md", readme));
  // The opening fence with its line feed is 7 bytes, so the text returned starts at "local
  // kamishibai" and stops before the closing fence. If the README has no such block the result is
  // empty, and the caller's check for buf_attach_client fails.
  const std::size_t from = readme.find("```lua\nlocal kamishibai");
  if (from == std::string::npos) return "";
  const std::size_t body = from + 7;
  return readme.substr(body, readme.find("```", body) - body);
}

// Neovim's client (0.7: start_client and buf_attach_client, started by the README's set-up)
// opens a file with an error, reads the diagnostic back and asks where a choice leads, past
// Japanese text.
TEST(LspEditor, NeovimShowsTheDiagnosticAndFollowsAChoice) {
  if (std::system("command -v nvim >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "nvim is not installed (scripts/setup.sh installs the neovim package)";
  BrokenStory story;
  TempFolder work;
  const std::string setup = ReadmeNeovimSetup();
  ASSERT_NE(setup.find("vim.lsp.buf_attach_client"), std::string::npos) << setup;
  work.put("init.lua", setup);
  // The script waits up to 20 seconds for a diagnostic, then writes the diagnostics and the
  // definition's line to the file named by KS_OUT. Neovim counts the cursor's row from 1 and its
  // column from 0 in bytes. Lines in the protocol's replies count from 0, so target index 33 is
  // written as 34.
  work.put("client.lua", R"(
local buf = vim.api.nvim_get_current_buf()
vim.wait(20000, function() return #vim.diagnostic.get(buf) > 0 end, 50)
local lines = {}
for _, d in ipairs(vim.diagnostic.get(buf)) do
  table.insert(lines, string.format('%d:%d: %s', d.lnum + 1, d.severity, d.message))
end
-- Line 31 is "6<Tab>①&31#②&33": byte 13 is the "33" of the second choice.
vim.api.nvim_win_set_cursor(0, { 31, 13 })
local replies = vim.lsp.buf_request_sync(buf, 'textDocument/definition',
  vim.lsp.util.make_position_params(), 10000)
for _, reply in pairs(replies or {}) do
  if reply.result then table.insert(lines, 'definition ' .. (reply.result.range.start.line + 1)) end
end
vim.fn.writefile(lines, os.getenv('KS_OUT'))
vim.cmd('qall!')
)");
  // The script's two waits, 20 and 10 seconds, fit inside the 60 that timeout allows. Neovim
  // starts in the work folder, where the relative names of both scripts and the log are found.
  const fs::path out = work.path / "out.txt";
  // The set-up runs the tool by name, as an installed one is found.
  const std::string command =
      "cd '" + work.path.string() + "' && PATH='" KS_BIN_DIR "':\"$PATH\" KS_OUT='" + out.string() +
      "' timeout 60 nvim --headless -u init.lua -i NONE -n '" + (story.path / "scn1.txt").string() +
      "' -c 'luafile client.lua' >nvim.log 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::string got;
  ASSERT_TRUE(plat::readWholeFile(out.string(), got)) << "Neovim wrote nothing";
  EXPECT_EQ(got, std::string("33:1: ") + kJumpError + "\ndefinition 34\n");
}

}  // namespace
