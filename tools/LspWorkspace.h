#pragma once
// The story folder an editor works on: the texts of its open documents in front of its files,
// the lint of both, its label table and its pictures.
//
// Open documents stand in for their files everywhere (the lint packs their texts as if they had
// been saved). Files are read when asked for, so an outside change is seen on the next request.
// Looking pictures up mounts the folder over the built-in resources for the time of the call;
// nothing stays mounted between calls. Main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/Lint.h"
#include "tools/PictureSize.h"

class GString;

namespace lsp {

class LspWorkspace {
 public:
  explicit LspWorkspace(std::filesystem::path root = {}) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }

  /// The name of a path inside the folder ("scn1.txt", "lumoxImg/bg/a.svg"); nothing outside it.
  std::optional<std::string> NameOf(const std::filesystem::path& path) const;
  std::filesystem::path PathOf(const std::string& name) const { return root_ / name; }

  void Open(const std::string& name, std::string text) { open_[name] = std::move(text); }
  void Close(const std::string& name) { open_.erase(name); }
  /// The text of an open document, else of the file; nothing when neither exists.
  std::optional<std::string> Text(const std::string& name) const;
  std::vector<std::string> Lines(const std::string& name) const;

  /// The lint of the folder with the open documents' texts in place of their files.
  std::vector<LintFinding> Lint() const;

  /// The label table of the folder ("GStrings.txt"), else the built-in one, and the file it was
  /// read from (a name of the folder or a path outside it).
  struct Table {
    std::unique_ptr<GString> table;
    std::filesystem::path file;
  };
  Table LabelTable() const;

  struct Picture {
    std::string file;  ///< The file the loader finds ("lumoxImg/bg/room1.svg").
    std::filesystem::path path;
    bool builtIn = false;
    std::optional<PictureSize> size;
  };
  std::optional<Picture> FindPicture(const std::string& name) const;
  /// The picture names under a resource folder ("lumoxImg/bg/"), the folder's and the
  /// built-in ones, each with whether it is built in.
  std::map<std::string, bool> PictureNames(const std::string& folder) const;

 private:
  std::filesystem::path root_;
  std::map<std::string, std::string> open_;
};

/// The scenario file number of a source name ("scn2.txt" is 2); 0 for any other name.
int ScnFileNumber(const std::string& name);

}  // namespace lsp
