#include "platform/Settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace plat {
namespace {

std::string_view trim(std::string_view s) {
  auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// An XDG base directory from the environment (relative values are ignored, as the XDG rules
// say), else the given folder under the home directory; nothing without an absolute home, since
// a relative one would put the folder wherever the program happens to start.
std::optional<std::filesystem::path> xdgHome(const char* variable, const char* fallbackUnderHome) {
  auto absolute = [](const std::optional<std::string>& dir) {
    return dir && std::filesystem::path(*dir).is_absolute();
  };
  if (auto dir = env(variable); absolute(dir)) return *dir;
  if (auto home = env("HOME"); absolute(home))
    return std::filesystem::path(*home) / fallbackUnderHome;
  return std::nullopt;
}

std::string withTrailingSlash(std::string url) {
  if (url.empty() || url.back() != '/') url += '/';
  return url;
}

std::string pick(const std::optional<std::string>& flag, const char* envName,
                 const std::string& fromFile, const char* fallback) {
  if (flag && !flag->empty()) return *flag;
  if (auto value = env(envName)) return *value;
  if (!fromFile.empty()) return fromFile;
  return fallback;
}

}  // namespace

Settings parseSettingsText(std::string_view text, std::string_view fileName) {
  Settings settings;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    std::string where = std::string(fileName) + ":" + std::to_string(lineNumber) + ": ";
    auto eq = line.find('=');
    if (eq == std::string_view::npos) {
      logError(where + "expected \"name = value\"");
      continue;
    }
    std::string_view name = trim(line.substr(0, eq));
    std::string value(trim(line.substr(eq + 1)));
    if (name == "server_url") {
      settings.serverUrl = value;
    } else if (name == "web_url") {
      settings.webUrl = value;
    } else {
      logError(where + "unknown setting \"" + std::string(name) + "\"");
    }
  }
  return settings;
}

std::optional<std::filesystem::path> settingsFilePath() {
  auto home = xdgHome("XDG_CONFIG_HOME", ".config");
  if (!home) return std::nullopt;
  return *home / "kamishibai" / "settings.conf";
}

std::optional<std::filesystem::path> dataDirectory(const std::optional<std::string>& dataDirFlag) {
  if (dataDirFlag && !dataDirFlag->empty()) return *dataDirFlag;
  auto home = xdgHome("XDG_DATA_HOME", ".local/share");
  if (!home) return std::nullopt;
  return *home / "kamishibai";
}

Settings loadSettings(const SettingsFlags& flags) {
  Settings fromFile;
  // Without a config home there is no settings file to read.
  const auto path = settingsFilePath();
  std::ifstream in;
  if (path) in.open(*path);
  if (in.is_open()) {
    std::stringstream text;
    text << in.rdbuf();
    fromFile = parseSettingsText(text.str(), path->string());
  }
  Settings settings;
  // The content server's base URL is joined with a platform folder, so it must end with "/".
  settings.serverUrl = withTrailingSlash(
      pick(flags.serverUrl, "KAMISHIBAI_SERVER_URL", fromFile.serverUrl, kDefaultServerUrl));
  settings.webUrl = pick(flags.webUrl, "KAMISHIBAI_WEB_URL", fromFile.webUrl, kDefaultWebUrl);
  return settings;
}

}  // namespace plat
