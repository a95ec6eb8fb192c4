/*
 * Answers an editor's questions about one story folder by combining the texts held in open_, the
 * files under root_ and the built-in resources. Single documents go through Text, which Lines and
 * LabelTable both call, so an unsaved edit wins over the disk; Lint hands the whole open_ map on
 * instead. Picture lookups never consult open_ and see only stored files.
 */
#include "tools/LspWorkspace.h"

#include <system_error>

#include "platform/Files.h"
#include "platform/Resources.h"
#include "scenario/GString.h"
#include "scenario/ScnFile.h"
#include "tools/StoryFolder.h"

namespace lsp {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTableSource = "GStrings.txt";
constexpr const char* kPictureExtensions[] = {".png", ".svg", ".jpg"};

// The story folder over the built-in resources, as the player layers them.
struct Layered {
  explicit Layered(const fs::path& root) {
    resources.mount(root.string());
    resources.mountBuiltIn();
  }
  plat::Resources resources;
};

}  // namespace

int ScnFileNumber(const std::string& name) {
  for (int n = 1; n <= 3; ++n)
    if (name == ScnSourceName(n)) return n;
  return 0;
}

std::optional<std::string> LspWorkspace::NameOf(const fs::path& path) const {
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(path, ec);
  const fs::path root = fs::weakly_canonical(root_, ec);
  const fs::path relative = full.lexically_relative(root);
  if (ec || relative.empty() || *relative.begin() == "..") return std::nullopt;
  return relative.generic_string();
}

std::optional<std::string> LspWorkspace::Text(const std::string& name) const {
  if (auto it = open_.find(name); it != open_.end()) return it->second;
  std::string text;
  std::error_code ec;
  if (!fs::is_regular_file(PathOf(name), ec) || !plat::readWholeFile(PathOf(name).string(), text))
    return std::nullopt;
  return text;
}

std::vector<std::string> LspWorkspace::Lines(const std::string& name) const {
  const std::optional<std::string> text = Text(name);
  return text ? SplitLines(*text) : std::vector<std::string>{};
}

std::vector<LintFinding> LspWorkspace::Lint() const {
  return LintResources(root_.string(), nullptr, UnsavedTexts(open_.begin(), open_.end()));
}

LspWorkspace::Table LspWorkspace::LabelTable() const {
  // An open but empty document still counts as found, so it hides the built-in table.
  if (const std::optional<std::string> text = Text(kTableSource))
    return {GString::Parse(*text, nullptr), PathOf(kTableSource)};
  Layered layered(root_);
  const plat::Resources& r = layered.resources;
  const auto file = r.resolve("Common/GStrings", plat::ResourceKind::Text);
  const auto text = r.load("Common/GStrings", plat::ResourceKind::Text);
  const auto mount = file ? r.mountOf(*file) : std::nullopt;
  // The table pointer is null here, so callers must test it before use.
  if (!text || !mount) return {nullptr, {}};
  return {GString::Parse(*text, nullptr), fs::path(*mount) / *file};
}

std::optional<LspWorkspace::Picture> LspWorkspace::FindPicture(const std::string& name) const {
  Layered layered(root_);
  const plat::Resources& r = layered.resources;
  const auto file = r.resolve(name, plat::ResourceKind::Picture);
  if (!file) return std::nullopt;
  const std::string mount = r.mountOf(*file).value_or("");
  // The built-in flag is a plain text comparison, so it depends on mountOf returning the same
  // string that Layered mounted.
  Picture picture{*file, fs::path(mount) / *file, mount != root_.string(), std::nullopt};
  if (const auto bytes = r.loadFile(*file)) picture.size = ReadPictureSize(*bytes);
  return picture;
}

std::map<std::string, bool> LspWorkspace::PictureNames(const std::string& folder) const {
  std::map<std::string, bool> names;
  const std::string builtIn = plat::Resources::builtInDir();
  // The order matters: emplace keeps the first entry for a name, so a picture in both the story
  // folder and a built-in one is listed once, with false.
  const std::pair<fs::path, bool> roots[] = {
      {root_, false}, {fs::path(builtIn) / "story", true}, {fs::path(builtIn) / "assets", true}};
  for (const auto& [dir, isBuiltIn] : roots) {
    std::error_code ec;
    // A missing folder sets ec and is simply skipped.
    for (auto it = fs::directory_iterator(dir / folder, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      const fs::path& p = it->path();
      const std::string ext = p.extension().string();
      if (!it->is_regular_file(ec) || p.filename().string().starts_with(".")) continue;
      for (const char* known : kPictureExtensions)
        if (ext == known) names.emplace(p.stem().string(), isBuiltIn);
    }
  }
  return names;
}

}  // namespace lsp
