#pragma once
// `kamishibai-tool lsp`: a language server for one story folder, over standard input and output.
//
// It answers the requests an editor makes while a writer types: the lint's findings as
// diagnostics (the open documents' texts in place of their files), go to definition from a
// target to its line and from a speaker to its entry in the label table, hover, completion of
// speakers, pictures and bracket codes, and the chapters of a scenario as document symbols.
// A message that is no JSON, or a request with wrong parameters, gets an error response and the
// session goes on. Lint runs once the editor has been quiet for a moment, not at every key.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "tools/LspWorkspace.h"

namespace lsp {

class LspServer {
 public:
  /// `send` takes each outgoing message body. With a `root`, the folder is fixed; otherwise it
  /// is the editor's root folder, else the working folder.
  LspServer(std::string root, std::function<void(const std::string&)> send);

  /// Handles one incoming message body.
  void Handle(std::string_view body);
  /// Whether documents changed since the last lint.
  bool LintDue() const { return lintDue_; }
  /// Lints the folder and publishes what changed.
  void PublishDiagnostics();

  bool Exited() const { return exited_; }
  /// 0 after "shutdown" and "exit", 1 when the editor left without "shutdown".
  int ExitCode() const { return shutdown_ ? 0 : 1; }

 private:
  struct Impl;
  std::string fixedRoot_;
  std::function<void(const std::string&)> send_;
  LspWorkspace workspace_;
  std::map<std::string, std::string> uris_;  // Open document name → the URI the editor uses.
  std::set<std::string> published_;          // URIs with diagnostics shown.
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
  bool lintDue_ = false;
};

/// Runs the server on file descriptors until the editor says "exit" or closes its end.
int LspCommand(const std::string& root, int in, int out);

}  // namespace lsp
