#pragma once
// The two settings (content server base URL, web page base URL), the window's fullscreen choice
// and the data folder.
//
// Each URL comes from the first source that has it: the command-line flag, the environment
// (KAMISHIBAI_SERVER_URL, KAMISHIBAI_WEB_URL), the settings file "kamishibai/settings.conf" in
// the XDG config home, then the built-in default, which points at `kamishibai-tool serve` on
// 127.0.0.1:8080. The settings file holds "name = value" lines ("server_url", "web_url",
// "fullscreen" = "true" or "false", which the player writes when the player toggles it;
// "text_speed" = slow, normal, fast or instant and "auto_delay" = the auto-forward's base delay in
// milliseconds, which the settings page writes; "music_volume", "sound_volume", "voice_volume" =
// 0 to 100 and "mute" = "true" or "false", which the player writes when the M key toggles it);
// "#" starts a comment line. A bad line is logged as "file:line: reason" and skipped.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Sound.h"

namespace plat {

/// The text speeds, slowest first; "normal" is one character per stage tick.
inline constexpr const char* kTextSpeeds[] = {"slow", "normal", "fast", "instant"};
inline constexpr int kDefaultAutoDelayMs = 1500;
inline constexpr int kMinAutoDelayMs = 100, kMaxAutoDelayMs = 60000;

struct Settings {
  std::string serverUrl;  ///< Ends with "/".
  std::string webUrl;
  bool fullscreen = false;           ///< The window starts fullscreen.
  std::string textSpeed = "normal";  ///< One of `kTextSpeeds`.
  int autoDelayMs = kDefaultAutoDelayMs;
  SoundVolumes volumes;  ///< Of the music, effects and voice, and the mute.
};

struct SettingsFlags {
  std::optional<std::string> serverUrl;  ///< --server-url
  std::optional<std::string> webUrl;     ///< --web-url
};

inline constexpr const char* kDefaultServerUrl = "http://127.0.0.1:8080/";
inline constexpr const char* kDefaultWebUrl = "http://127.0.0.1:8080/";

/// Settings from flags, environment, settings file and defaults.
Settings loadSettings(const SettingsFlags& flags);
/// The settings the player runs with: set at start-up, changed by the settings page.
Settings& playerSettings();
/// The settings a settings file's text gives (empty strings for those it leaves out).
Settings parseSettingsText(std::string_view text, std::string_view fileName);
/// The settings file's text with `name` set to `value`: its last "name = ..." line (the one that
/// counts) rewritten, or a line added at the end; every other line kept as it was.
std::string withSetting(std::string_view text, std::string_view name, std::string_view value);
/// Writes `name = value` into the settings file (made with its folder when missing), keeping its
/// other lines; false, with a logged error, when it cannot be written.
bool storeSetting(std::string_view name, std::string_view value);
/// Names and values, in the order they are written.
using SettingValues = std::vector<std::pair<std::string_view, std::string>>;
/// Writes every `name = value` of `values` into the settings file in one write, as
/// `storeSetting` writes one.
bool storeSettings(const SettingValues& values);
/// $XDG_CONFIG_HOME/kamishibai/settings.conf, or under ~/.config; nothing when neither
/// XDG_CONFIG_HOME nor HOME is an absolute path.
std::optional<std::filesystem::path> settingsFilePath();
/// The data folder: `dataDirFlag` (--data-dir) if given, else $XDG_DATA_HOME/kamishibai or
/// ~/.local/share/kamishibai; nothing when neither XDG_DATA_HOME nor HOME is an absolute path.
std::optional<std::filesystem::path> dataDirectory(const std::optional<std::string>& dataDirFlag);

}  // namespace plat
