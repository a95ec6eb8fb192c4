#include "tools/StoryFolder.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <system_error>

#include "menu/MenuDef.h"
#include "platform/Files.h"
#include "platform/Utf8.h"
#include "scenario/ScnFile.h"
#include "tools/ScnPacker.h"
#include "tools/SourceText.h"

namespace {

namespace fs = std::filesystem;

// A text source copied as it stands, and the resource it becomes.
struct TableSource {
  const char* source;
  const char* resource;  // The resource name, without the ".txt" the loader tries first.
};
constexpr TableSource kTables[] = {
    {kLabelTableSource, "Common/GStrings"},
    {kMenuSource, MenuDef::ResourceName},
};

// Whether the folder has an entry of that name, a link to nothing included.
bool HasEntry(const fs::path& path) {
  std::error_code ec;
  const fs::file_type type = fs::symlink_status(path, ec).type();
  return type != fs::file_type::not_found && type != fs::file_type::none;
}

// Folder files the loader would take for a text resource: name + ".txt", then name.
std::vector<std::string> TextFilesOf(const std::string& name) { return {name + ".txt", name}; }

// Every file the sources can make, with its source.
std::vector<std::pair<std::string, std::string>> Outputs() {
  std::vector<std::pair<std::string, std::string>> out;
  for (int n = 1; n <= kScnSources; ++n) {
    out.emplace_back(ScnResourceName(n), ScnSourceName(n));
    out.emplace_back(ScnLnumResourceName(n), ScnSourceName(n));
  }
  for (const TableSource& table : kTables)
    out.emplace_back(std::string(table.resource) + ".txt", table.source);
  return out;
}

class Packer {
 public:
  Packer(const fs::path& dir, const UnsavedTexts& texts) : dir_(dir), texts_(texts) {}

  StorySources Run() {
    if (std::string reason; !plat::canListFolder(dir_.string(), &reason)) {
      out_.findings.push_back({dir_.string(), 1, true, "cannot read the folder: " + reason});
      return std::move(out_);
    }
    for (int n = 1; n <= kScnSources; ++n) {
      const std::string source = ScnSourceName(n);
      std::string text;
      if (!Read(source, text)) continue;
      Shadow(source, ScnResourceName(n));
      Shadow(source, ScnLnumResourceName(n));
      std::string error;
      std::optional<PackedScn> packed = PackScn(text, n, error);
      if (!packed) {
        out_.findings.push_back({source, static_cast<int>(ScnPackErrorLine(text)), true, error});
        continue;
      }
      Put(ScnResourceName(n), std::move(packed->scnC), source);
      Put(ScnLnumResourceName(n), std::move(packed->scnLnum), source);
    }
    for (const TableSource& table : kTables) {
      std::string text;
      if (!Read(table.source, text)) continue;
      Shadow(table.source, table.resource);
      Put(std::string(table.resource) + ".txt", std::move(text), table.source);
    }
    return std::move(out_);
  }

 private:
  bool Read(const std::string& source, std::string& text) {
    if (auto it = texts_.find(source); it != texts_.end()) return Text(it->second, source, text);
    const fs::path path = dir_ / source;
    if (!HasEntry(path)) return false;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return false;  // A folder of that name is no source.
    std::string bytes, reason;
    if (!fs::is_regular_file(path, ec)) reason = ec ? ec.message() : "not a regular file";
    else if (plat::readWholeFile(path.string(), bytes, &reason))
      return Text(std::move(bytes), source, text);
    out_.findings.push_back({source, 1, true, "cannot read the file: " + reason});
    return false;
  }

  // A source's bytes (from its file or an editor), read as every tool reads them.
  bool Text(std::string bytes, const std::string& source, std::string& text) {
    std::optional<std::string> read = SourceText(std::move(bytes), source, out_.findings);
    if (read) text = std::move(*read);
    return read.has_value();
  }

  // A packed file of the folder under the resource's name loses to the source.
  void Shadow(const std::string& source, const std::string& name) {
    for (const std::string& file : TextFilesOf(name)) {
      std::error_code ec;
      if (!fs::is_regular_file(dir_ / file, ec)) continue;
      out_.shadowed.push_back(file);
      out_.findings.push_back(
          {source, 1, false, "the folder also holds " + file + "; this source replaces it"});
    }
  }

  void Put(const std::string& file, std::string bytes, const std::string& source) {
    out_.files[file] = std::move(bytes);
    out_.sourceOf[file] = source;
  }

  fs::path dir_;
  const UnsavedTexts& texts_;
  StorySources out_;
};

bool WriteFile(const fs::path& path, const std::string& bytes, std::string& reason) {
  if (!plat::makeFolder(path.parent_path().string(), &reason)) return false;
  return plat::writeWholeFile(path.string(), bytes, &reason);
}

bool IsSourceName(const std::string& relative) {
  for (int n = 1; n <= kScnSources; ++n)
    if (relative == ScnSourceName(n)) return true;
  return std::any_of(std::begin(kTables), std::end(kTables),
                     [&](const TableSource& t) { return relative == t.source; });
}

}  // namespace

bool StorySources::failed() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const LintFinding& f) { return f.error; });
}

std::string ScnSourceName(int fileNumber) { return "scn" + std::to_string(fileNumber) + ".txt"; }

std::vector<std::string> FilesOfSource(const std::string& source) {
  std::vector<std::string> files;
  for (const auto& [file, from] : Outputs())
    if (from == source) files.push_back(file);
  return files;
}

bool IsStoryFolder(const fs::path& dir) {
  for (int n = 1; n <= kScnSources; ++n)
    if (HasEntry(dir / ScnSourceName(n))) return true;
  return std::any_of(std::begin(kTables), std::end(kTables),
                     [&](const TableSource& t) { return HasEntry(dir / t.source); });
}

StorySources PackStory(const fs::path& dir, const UnsavedTexts& texts) {
  return Packer(dir, texts).Run();
}

StorySources MountStory(plat::Resources& resources, const fs::path& dir) {
  StorySources story = PackStory(dir);
  for (const auto& [file, source] : Outputs()) {
    if (auto it = story.files.find(file); it != story.files.end())
      resources.putFile(file, it->second, source);
    else if (!HasEntry(dir / source)) resources.removeFile(file);
  }
  const auto mounts = resources.mounts();
  if (std::find(mounts.begin(), mounts.end(), dir.string()) == mounts.end() &&
      !resources.pinInFront(dir.string()))
    story.findings.push_back({dir.string(), 1, true, "cannot mount the folder"});
  return story;
}

int BuildCommand(const std::string& storyDir, const std::string& outDir, std::ostream& err) {
  if (!fs::is_directory(storyDir)) {
    err << storyDir << ":1: error: not a folder\n";
    return 1;
  }
  // What lint finds is what the player would meet: nothing is written over an error.
  int errors = 0;
  for (const LintFinding& f : LintResources(storyDir)) {
    err << FormatFinding(f) << "\n";
    errors += f.error;
  }
  return errors ? 1 : WriteStory(storyDir, outDir, err);
}

int WriteStory(const std::string& storyDir, const std::string& outDir, std::ostream& err) {
  const fs::path from(storyDir), to(outDir);
  // Packing says so when the folder cannot be read.
  const StorySources story = PackStory(from);
  // Its warnings were the lint's to report.
  for (const LintFinding& f : story.findings)
    if (f.error) err << FormatFinding(f) << "\n";
  if (story.failed()) return 1;
  int errors = 0;
  const auto fail = [&](const fs::path& path, const std::string& what, const std::string& why) {
    err << plat::printable(path.string()) << ":1: error: " << what << ": " << why << "\n";
    ++errors;
  };
  for (const auto& [file, bytes] : story.files)
    if (std::string reason; !WriteFile(to / file, bytes, reason))
      fail(to / file, "cannot write the file", reason);
  // Every other file is a resource under its own name; hidden files (editor back-ups) are not.
  std::error_code ec;
  fs::path at = from;  // The entry last listed: a folder that cannot be listed is named.
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    at = it->path();
    const std::string name = at.filename().string();
    std::error_code type;
    if (name.starts_with(".")) {
      if (it->is_directory(type)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory(type)) continue;
    const std::string relative = at.lexically_relative(from).generic_string();
    if (IsSourceName(relative) ||
        std::find(story.shadowed.begin(), story.shadowed.end(), relative) != story.shadowed.end())
      continue;
    if (!it->is_regular_file(type)) {
      // A link to nothing, a pipe or a socket is no resource; the writer hears that it is left.
      err << plat::printable(at.string())
          << ":1: warning: not copied: " << (type ? type.message() : "not a regular file") << "\n";
      continue;
    }
    std::string bytes, reason;
    if (!plat::readWholeFile(at.string(), bytes, &reason)) fail(at, "cannot read the file", reason);
    else if (!WriteFile(to / relative, bytes, reason))
      fail(to / relative, "cannot write the file", reason);
  }
  if (ec) {
    std::error_code type;
    fail(fs::is_directory(at, type) ? at : at.parent_path(), "cannot read the folder",
         ec.message());
  }
  return errors > 0 ? 1 : 0;
}
