#include "tools/StoryFolder.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <ostream>
#include <system_error>

#include "menu/MenuDef.h"
#include "scenario/ScnFile.h"
#include "tools/ScnCommands.h"
#include "tools/ScnPacker.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScnFiles = 3;

// A text source copied as it stands, and the resource it becomes.
struct TableSource {
  const char* source;
  const char* resource;  // The resource name, without the ".txt" the loader tries first.
};
constexpr TableSource kTables[] = {
    {"GStrings.txt", "Common/GStrings"},
    {"KPW_menu.txt", MenuDef::ResourceName},
};

// Folder files the loader would take for a text resource: name + ".txt", then name.
std::vector<std::string> TextFilesOf(const std::string& name) { return {name + ".txt", name}; }

// Every file the sources can make, with its source.
std::vector<std::pair<std::string, std::string>> Outputs() {
  std::vector<std::pair<std::string, std::string>> out;
  for (int n = 1; n <= kScnFiles; ++n) {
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
    for (int n = 1; n <= kScnFiles; ++n) {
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
    if (auto it = texts_.find(source); it != texts_.end()) {
      text = it->second;
      return true;
    }
    const fs::path path = dir_ / source;
    if (!fs::is_regular_file(path)) return false;
    if (ReadWholeFile(path.string(), text)) return true;
    out_.findings.push_back({source, 1, true, "cannot read the file"});
    return false;
  }

  // A packed file of the folder under the resource's name loses to the source.
  void Shadow(const std::string& source, const std::string& name) {
    for (const std::string& file : TextFilesOf(name)) {
      if (!fs::is_regular_file(dir_ / file)) continue;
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

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

bool IsSourceName(const std::string& relative) {
  for (int n = 1; n <= kScnFiles; ++n)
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

bool IsStoryFolder(const fs::path& dir) {
  for (int n = 1; n <= kScnFiles; ++n)
    if (fs::is_regular_file(dir / ScnSourceName(n))) return true;
  return std::any_of(std::begin(kTables), std::end(kTables),
                     [&](const TableSource& t) { return fs::is_regular_file(dir / t.source); });
}

StorySources PackStory(const fs::path& dir, const UnsavedTexts& texts) {
  return Packer(dir, texts).Run();
}

StorySources MountStory(plat::Resources& resources, const fs::path& dir) {
  StorySources story = PackStory(dir);
  for (const auto& [file, source] : Outputs()) {
    if (auto it = story.files.find(file); it != story.files.end())
      resources.putFile(file, it->second, source);
    else if (!fs::is_regular_file(dir / source)) resources.removeFile(file);
  }
  const auto mounts = resources.mounts();
  if (std::find(mounts.begin(), mounts.end(), dir.string()) == mounts.end() &&
      !resources.pinInFront(dir.string()))
    story.findings.push_back({dir.string(), 1, true, "cannot mount the folder"});
  return story;
}

int BuildCommand(const std::string& storyDir, const std::string& outDir, std::ostream& err) {
  const fs::path from(storyDir), to(outDir);
  if (!fs::is_directory(from)) {
    err << storyDir << ":1: error: not a folder\n";
    return 1;
  }
  const StorySources story = PackStory(from);
  for (const LintFinding& f : story.findings) err << FormatFinding(f) << "\n";
  if (story.failed()) return 1;
  int errors = 0;
  for (const auto& [file, bytes] : story.files) {
    if (WriteFile(to / file, bytes)) continue;
    err << (to / file).string() << ":1: error: cannot write the file\n";
    ++errors;
  }
  // Every other file is a resource under its own name; hidden files (editor back-ups) are not.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".")) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    const std::string relative = it->path().lexically_relative(from).generic_string();
    if (IsSourceName(relative) ||
        std::find(story.shadowed.begin(), story.shadowed.end(), relative) != story.shadowed.end())
      continue;
    std::error_code copyError;
    fs::create_directories((to / relative).parent_path(), copyError);
    fs::copy_file(it->path(), to / relative, fs::copy_options::overwrite_existing, copyError);
    if (copyError) {
      err << relative << ":1: error: cannot copy the file: " << copyError.message() << "\n";
      ++errors;
    }
  }
  if (ec) {
    err << storyDir << ":1: error: cannot list the folder: " << ec.message() << "\n";
    ++errors;
  }
  return errors > 0 ? 1 : 0;
}
