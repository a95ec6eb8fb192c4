#pragma once
// The two settings (content server base URL, web page base URL) and the data folder.
//
// Each setting comes from the first source that has it: the command-line flag, the environment
// (KAMISHIBAI_SERVER_URL, KAMISHIBAI_WEB_URL), the settings file "kamishibai/settings.conf" in
// the XDG config home, then the built-in default, which points at `kamishibai-tool serve` on
// 127.0.0.1:8080. The settings file holds "name = value" lines ("server_url", "web_url"); "#"
// starts a comment line. A bad line is logged as "file:line: reason" and skipped.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

struct Settings {
  std::string serverUrl;  ///< Ends with "/".
  std::string webUrl;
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
/// $XDG_CONFIG_HOME/kamishibai/settings.conf, or under ~/.config; nothing when neither
/// XDG_CONFIG_HOME nor HOME is an absolute path.
std::optional<std::filesystem::path> settingsFilePath();
/// The data folder: `dataDirFlag` (--data-dir) if given, else $XDG_DATA_HOME/kamishibai or
/// ~/.local/share/kamishibai; nothing when neither XDG_DATA_HOME nor HOME is an absolute path.
std::optional<std::filesystem::path> dataDirectory(const std::optional<std::string>& dataDirFlag);

}  // namespace plat
