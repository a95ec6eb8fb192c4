/*
 * Reads, merges and saves the player's settings, kept as "name = value" lines in a file under the
 * user's config folder. loadSettings() parses the file and then settles the two URLs, for which a
 * flag or an environment variable outranks the file. Saving goes the other way: storeSettings()
 * rereads the file, changes the affected lines through withSetting() and swaps in a complete new
 * file, so comments and unknown lines survive. Both directions find the file through
 * settingsFilePath(), which gives nothing when there is no absolute folder to use.
 */
#include "platform/Settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/Log.h"

namespace plat {
namespace {

// Removing "\r" as well lets files with Windows line ends parse like any other.
std::string_view trim(std::string_view s) {
  auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// A variable that is set but empty counts as unset, so callers fall through to their next source.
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

// The first source that is not empty wins: flag, environment, file, built-in value. An empty flag
// does not blank a setting; it is passed over.
std::string pick(const std::optional<std::string>& flag, const char* envName,
                 const std::string& fromFile, const char* fallback) {
  if (flag && !flag->empty()) return *flag;
  if (auto value = env(envName)) return *value;
  if (!fromFile.empty()) return fromFile;
  return fallback;
}

// The whole text must be the number: from_chars would read 80 from "80%" and stop, so the end is
// compared too. Empty text, a leading "+" and values too big for an int are refused. A minus sign
// is accepted, so callers check the range.
std::optional<int> wholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// Starts from the defaults and lets each good line overwrite its setting, so the last good line
// for a name wins. A bad line is logged with its place and leaves the value as it was; the rest of
// the file is still read.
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
    // A "#" starts a comment just at the front of a line. In "mute = true # night" it belongs to
    // the value, which is then refused.
    if (line.empty() || line.front() == '#') continue;
    std::string where = std::string(fileName) + ":" + std::to_string(lineNumber) + ": ";
    // Splits at the first "=", so a URL may contain more of them.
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
    } else if (name == "fullscreen") {
      if (value == "true" || value == "false") settings.fullscreen = value == "true";
      else logError(where + "fullscreen is \"true\" or \"false\", not \"" + value + "\"");
    } else if (name == "text_speed") {
      if (std::find(std::begin(kTextSpeeds), std::end(kTextSpeeds), value) != std::end(kTextSpeeds))
        settings.textSpeed = value;
      else logError(where + "text_speed is slow, normal, fast or instant, not \"" + value + "\"");
    } else if (name == "auto_delay") {
      const std::optional<int> ms = wholeNumber(value);
      if (ms && *ms >= kMinAutoDelayMs && *ms <= kMaxAutoDelayMs) settings.autoDelayMs = *ms;
      else
        logError(where + "auto_delay is a whole number of milliseconds from " +
                 std::to_string(kMinAutoDelayMs) + " to " + std::to_string(kMaxAutoDelayMs) +
                 ", not \"" + value + "\"");
    } else if (int* volume = name == "music_volume"   ? &settings.volumes.music
                             : name == "sound_volume" ? &settings.volumes.sound
                             : name == "voice_volume" ? &settings.volumes.voice
                                                      : nullptr) {
      // `volume` points at the field the name selects, so the three volumes share one range check.
      // For other names it is null and the chain goes on.
      const std::optional<int> read = wholeNumber(value);
      if (read && *read >= 0 && *read <= 100) *volume = *read;
      else
        logError(where + std::string(name) + " is a whole number from 0 to 100, not \"" + value +
                 "\"");
    } else if (name == "mute") {
      if (value == "true" || value == "false") settings.volumes.mute = value == "true";
      else logError(where + "mute is \"true\" or \"false\", not \"" + value + "\"");
    } else {
      logError(where + "unknown setting \"" + std::string(name) + "\"");
    }
  }
  return settings;
}

// Returns the text with one setting changed and the other lines untouched, byte for byte. A name
// that is not there yet is added at the end.
std::string withSetting(std::string_view text, std::string_view name, std::string_view value) {
  // Lines with their line feeds, and which of them sets `name` last.
  std::vector<std::string_view> lines;
  std::optional<std::size_t> last;
  for (std::size_t start = 0; start < text.size();) {
    // Each line keeps its line feed: "a\nb" gives "a\n" and "b". The loop does not run on empty
    // text, where size() - 1 would wrap.
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    std::string_view line = text.substr(start, end - start);
    start = end;
    const std::string_view content = trim(line.substr(0, line.find('\n')));
    const auto eq = content.find('=');
    if (!content.starts_with('#') && eq != std::string_view::npos &&
        trim(content.substr(0, eq)) == name)
      last = lines.size();
    lines.push_back(line);
  }
  const std::string setting = std::string(name) + " = " + std::string(value) + "\n";
  std::string out;
  // Comparing with an empty optional is false for each i, so without a match all lines are copied
  // as they are.
  for (std::size_t i = 0; i < lines.size(); ++i) out += i == last ? setting : std::string(lines[i]);
  if (!last) {
    // Keeps the new setting from being glued to a last line that had no line feed.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += setting;
  }
  return out;
}

bool storeSetting(std::string_view name, std::string_view value) {
  return storeSettings({{name, std::string(value)}});
}

// Puts all the values into one write, so they reach the file together or not at all. Returns false
// after logging when there is no usable folder or the write or rename fails.
bool storeSettings(const SettingValues& values) {
  const auto path = settingsFilePath();
  if (!path) {
    std::string names;
    for (const auto& setting : values)
      names += (names.empty() ? "" : ", ") + std::string(setting.first);
    logError("cannot keep the setting " + names +
             ": neither XDG_CONFIG_HOME nor HOME is an absolute path");
    return false;
  }
  std::string text;
  // On a first save no file opens; the text stays empty and the new file holds just the given
  // settings.
  if (std::ifstream in(*path); in.is_open()) {
    std::stringstream read;
    read << in.rdbuf();
    text = read.str();
  }
  // A new file beside the old one, then moved over it: a cut-off write leaves the old one whole.
  const std::filesystem::path fresh = path->string() + ".new";
  std::error_code error;
  // The error is not tested here: if the folder cannot be made, opening the new file fails and the
  // check after flush reports it.
  std::filesystem::create_directories(path->parent_path(), error);
  {
    // The block closes the stream before the file is renamed.
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    for (const auto& [name, value] : values) text = withSetting(text, name, value);
    out << text;
    // Writing may only fill a buffer, so success can be judged after the flush, which also fails
    // if the file never opened.
    if (!out.flush()) {
      logError("cannot write the settings file " + fresh.string());
      return false;
    }
  }
  std::filesystem::rename(fresh, *path, error);
  if (error) {
    logError("cannot write the settings file " + path->string() + ": " + error.message());
    // Comes after the message is logged because remove() overwrites `error`.
    std::filesystem::remove(fresh, error);
    return false;
  }
  return true;
}

std::optional<std::filesystem::path> settingsFilePath() {
  auto home = xdgHome("XDG_CONFIG_HOME", ".config");
  if (!home) return std::nullopt;
  return *home / "kamishibai" / "settings.conf";
}

std::optional<std::filesystem::path> dataDirectory(const std::optional<std::string>& dataDirFlag) {
  // A folder given by flag is used as it stands, even a relative one, unlike the environment
  // variables, which must be absolute.
  if (dataDirFlag && !dataDirFlag->empty()) return *dataDirFlag;
  auto home = xdgHome("XDG_DATA_HOME", ".local/share");
  if (!home) return std::nullopt;
  return *home / "kamishibai";
}

// A missing or unreadable file is not an error: fromFile then keeps its defaults and the URLs come
// from the remaining sources.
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
  // Only the URLs have other sources; every other setting is the file's.
  Settings settings = fromFile;
  // The content server's base URL is joined with a platform folder, so it must end with "/".
  settings.serverUrl = withTrailingSlash(
      pick(flags.serverUrl, "KAMISHIBAI_SERVER_URL", fromFile.serverUrl, kDefaultServerUrl));
  // Unlike the server URL, this one is kept exactly as given, with no slash added.
  settings.webUrl = pick(flags.webUrl, "KAMISHIBAI_WEB_URL", fromFile.webUrl, kDefaultWebUrl);
  return settings;
}

// One object shared by all callers, created with the defaults on the first call. It does not read
// the file itself; loaded values have to be assigned to it.
Settings& playerSettings() {
  static Settings settings;
  return settings;
}

}  // namespace plat
