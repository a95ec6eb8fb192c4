#include "tools/WebCommand.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <vector>

#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/Utf8.h"
#include "tools/BundleZip.h"
#include "tools/StoryFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What the page's loader puts where (the player finds its resources and fonts there).
constexpr const char* kRuntimeFiles[] = {"index.html", "kamishibai.js", "kamishibai.wasm"};
// The player's own texts (messages of the loading scene, the menu), listed by the runtime's build.
constexpr const char* kSystemText = "system-text.txt";

struct Font {
  const char* pattern;  ///< What the player asks fontconfig for.
  const char* name;     ///< The file in the site.
  bool subset;
};
constexpr Font kFonts[] = {{"DejaVu Sans", "latin.ttf", false},
                           {"sans-serif:lang=ja", "japanese.ttf", true},
                           {"sans-serif:lang=th", "thai.ttf", false}};

struct Failure {
  std::string line;
};

std::string readFile(const fs::path& path) {
  std::string bytes, reason;
  if (!plat::readWholeFile(path.string(), bytes, &reason))
    throw Failure{path.string() + ":1: error: cannot read the file: " + reason};
  return bytes;
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::string reason;
  if (!plat::makeFolder(path.parent_path().string(), &reason) ||
      !plat::writeWholeFile(path.string(), bytes, &reason))
    throw Failure{path.string() + ":1: error: cannot write the file: " + reason};
}

std::vector<fs::path> filesUnder(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(
           dir, fs::directory_options::follow_directory_symlink, ec);
       !ec && it != fs::end(it); it.increment(ec))
    if (it->is_regular_file() && !it->path().filename().string().starts_with("."))
      files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

/// A folder as one ZIP archive, its files in path order. Its sounds are left out: they are
/// copied into the site under their resource names, and the page fetches each when it first
/// plays it rather than with the page. `sounds` gathers their names.
std::string zipFolder(const fs::path& dir, const fs::path& site, std::set<std::string>& sounds) {
  std::vector<ZipEntry> entries;
  for (const fs::path& file : filesUnder(dir)) {
    if (file.filename() == "README.md") continue;
    const std::string name = file.lexically_relative(dir).generic_string();
    if (name.starts_with(plat::Sound::kFolder)) {
      fs::create_directories((site / name).parent_path());
      fs::copy_file(file, site / name, fs::copy_options::overwrite_existing);
      sounds.insert(name);
      continue;
    }
    entries.push_back({name, readFile(file)});
  }
  std::string error;
  std::optional<std::string> zip = WriteZip(entries, error);
  if (!zip) throw Failure{dir.string() + ":1: error: " + error};
  return *zip;
}

/// Every character of a text file; a file with a NUL byte is no text (a packed scenario).
void collectCharacters(const std::string& text, std::set<char32_t>& out) {
  if (text.find('\0') != std::string::npos) return;
  for (std::size_t at = 0; at < text.size();) {
    const plat::CodePoint c = plat::utf8At(text, at);
    if (c.value >= 0x20 && c.value != 0xFFFD) out.insert(c.value);
    at += c.size;
  }
}

/// Runs a program with its arguments (no shell); true when it exits with 0.
bool runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The font file fontconfig gives for a pattern, as the desktop player would find it.
std::string fontFile(const char* pattern) {
  const std::string command = std::string("fc-match -f '%{file}' '") + pattern + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string file;
  char buffer[512];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) file.append(buffer, n);
  return pclose(pipe) == 0 ? file : "";
}

std::string fontsConf(const std::vector<std::string>& japaneseFiles) {
  std::string conf =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
      "  <dir>/fonts</dir>\n  <cachedir>/tmp/fontconfig</cachedir>\n";
  // A cut-down font covers too few characters for fontconfig to call it Japanese by itself.
  for (const std::string& file : japaneseFiles)
    conf += "  <match target=\"scan\"><test name=\"file\"><string>/fonts/" + file +
            "</string></test><edit name=\"lang\" mode=\"assign\"><langset><string>ja</string>"
            "</langset></edit></match>\n";
  return conf + "</fontconfig>\n";
}

std::string sizeText(std::uintmax_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

void makeSite(const WebSiteOptions& options, std::ostream& out, std::ostream& err) {
  const fs::path site(options.outDir);
  const fs::path runtime(options.runtimeDir.empty() ? plat::Resources::builtInDir() + "/web"
                                                    : options.runtimeDir);
  for (const char* file : kRuntimeFiles)
    if (!fs::is_regular_file(runtime / file))
      throw Failure{(runtime / file).string() +
                    ":1: error: no web runtime here: build it with scripts/web.sh or give "
                    "--runtime DIR"};
  if (!fs::is_directory(options.storyDir))
    throw Failure{options.storyDir + ":1: error: not a folder"};

  // The story as `build` builds it, then packed.
  const fs::path built = site / ".story-build";
  std::error_code ec;
  fs::remove_all(built, ec);
  if (BuildCommand(options.storyDir, built.string(), err) != 0)
    throw Failure{options.storyDir + ":1: error: the story does not build"};
  const fs::path assets = fs::path(plat::Resources::builtInDir()) / "assets";
  // The story's own sounds go in last: they win over the assets' as they do in the player.
  std::set<std::string> sounds;
  writeFile(site / "data/assets.zip", zipFolder(assets, site, sounds));
  writeFile(site / "data/story.zip", zipFolder(built, site, sounds));
  fs::remove_all(built, ec);

  std::set<char32_t> used;
  for (char32_t c = 0x20; c < 0x7F; ++c) used.insert(c);
  for (const fs::path& dir : {fs::path(options.storyDir), assets})
    for (const fs::path& file : filesUnder(dir)) collectCharacters(readFile(file), used);
  collectCharacters(readFile(runtime / kSystemText), used);

  for (const char* file : kRuntimeFiles)
    fs::copy_file(runtime / file, site / file, fs::copy_options::overwrite_existing);
  nlohmann::json files =
      nlohmann::json::array({{{"name", "data/story.zip"}, {"path", "/res/story"}},
                             {{"name", "data/assets.zip"}, {"path", "/res/assets"}}});
  std::vector<std::string> japanese;
  for (const Font& font : kFonts) {
    const std::string from = fontFile(font.pattern);
    if (from.empty()) throw Failure{std::string("no font for \"") + font.pattern + "\" (fc-match)"};
    const fs::path to = site / "fonts" / font.name;
    fs::create_directories(to.parent_path(), ec);
    bool copied = false;
    if (font.subset) {
      std::string unicodes;
      for (char32_t c : used) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X\n", static_cast<unsigned>(c));
        unicodes += hex;
      }
      const fs::path list = site / "fonts/.unicodes.txt";
      writeFile(list, unicodes);
      copied = runProgram({"pyftsubset", from, "--unicodes-file=" + list.string(),
                           "--output-file=" + to.string(), "--layout-features=*", "--name-IDs=*",
                           "--name-languages=*"});
      fs::remove(list, ec);
      if (!copied) err << "pyftsubset could not cut down " << from << ": copied whole\n";
      japanese.push_back(font.name);
    }
    if (!copied) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    files.push_back({{"name", std::string("fonts/") + font.name},
                     {"path", std::string("/fonts/") + font.name}});
  }
  writeFile(site / "fonts/fonts.conf", fontsConf(japanese));
  files.push_back({{"name", "fonts/fonts.conf"}, {"path", "/etc/fonts/fonts.conf"}});

  nlohmann::json flags = nlohmann::json::array();
  if (!options.serverUrl.empty()) flags = {"--server-url", options.serverUrl};
  writeFile(site / "site.json",
            nlohmann::json{{"files", files}, {"sounds", sounds}, {"flags", flags}}.dump(2) + "\n");

  std::uintmax_t total = 0;
  for (const fs::path& file : filesUnder(site)) {
    const std::uintmax_t size = fs::file_size(file);
    total += size;
    out << file.lexically_relative(site).generic_string() << "\t" << size << "\n";
  }
  out << "site " << site.string() << ": " << sizeText(total) << " (" << used.size()
      << " characters in the Japanese font)\n";
}

}  // namespace

int WebCommand(const WebSiteOptions& options, std::ostream& out, std::ostream& err) {
  try {
    makeSite(options, out, err);
    return 0;
  } catch (const Failure& f) {
    err << f.line << "\n";
    return 1;
  } catch (const fs::filesystem_error& e) {
    err << e.path1().string() << ":1: error: " << e.code().message() << "\n";
    return 1;
  }
}
