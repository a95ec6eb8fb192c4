#pragma once
// The two settings (content server base URL, web page base URL), the window's fullscreen choice
// and the data folder.
//
// Each URL comes from the first source that has it: the command-line flag, the environment
// (KAMISHIBAI_SERVER_URL, KAMISHIBAI_WEB_URL), the settings file "kamishibai/settings.conf" in
// the XDG config home, then the built-in default, which points at `kamishibai-tool serve` on
// 127.0.0.1:8080. The settings file holds "name = value" lines ("server_url", "web_url",
// "fullscreen" = "true" or "false", which the player writes when the player toggles it;
// "text_speed" = "slow", "normal", "fast" or "instant"; "auto_delay" = the milliseconds
// auto-forward waits after a line before its per-character share, 0 to 60000); "#" starts a
// comment line. A bad line is logged as "file:line: reason" and skipped, its default kept.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

/// How many characters of a dialogue line a stage tick reveals; normal is one.
enum class TextSpeed { Slow, Normal, Fast, Instant };

/// The settings file's name of a text speed, and back.
std::string_view textSpeedName(TextSpeed speed);
std::optional<TextSpeed> readTextSpeed(std::string_view name);

/// How the player reads: the reveal speed and auto-forward's base delay.
struct ReadingSettings {
  TextSpeed textSpeed = TextSpeed::Normal;
  int autoDelayMs = 1500;
  static constexpr int kMaxAutoDelayMs = 60'000;
};

struct Settings {
  std::string serverUrl;  ///< Ends with "/".
  std::string webUrl;
  bool fullscreen = false;  ///< The window starts fullscreen.
  ReadingSettings reading;
};

struct SettingsFlags {
  std::optional<std::string> serverUrl;  ///< --server-url
  std::optional<std::string> webUrl;     ///< --web-url
};

inline constexpr const char* kDefaultServerUrl = "http://127.0.0.1:8080/";
inline constexpr const char* kDefaultWebUrl = "http://127.0.0.1:8080/";

/// Settings from flags, environment, settings file and defaults.
Settings loadSettings(const SettingsFlags& flags);
/// The settings a settings file's text gives (empty strings for those it leaves out).
Settings parseSettingsText(std::string_view text, std::string_view fileName);
/// The settings file's text with `name` set to `value`: its last "name = ..." line (the one that
/// counts) rewritten, or a line added at the end; every other line kept as it was.
std::string withSetting(std::string_view text, std::string_view name, std::string_view value);
/// Writes `name = value` into the settings file (made with its folder when missing), keeping its
/// other lines; false, with a logged error, when it cannot be written.
bool storeSetting(std::string_view name, std::string_view value);
/// $XDG_CONFIG_HOME/kamishibai/settings.conf, or under ~/.config; nothing when neither
/// XDG_CONFIG_HOME nor HOME is an absolute path.
std::optional<std::filesystem::path> settingsFilePath();
/// The data folder: `dataDirFlag` (--data-dir) if given, else $XDG_DATA_HOME/kamishibai or
/// ~/.local/share/kamishibai; nothing when neither XDG_DATA_HOME nor HOME is an absolute path.
std::optional<std::filesystem::path> dataDirectory(const std::optional<std::string>& dataDirFlag);

}  // namespace plat
