// Where the two settings and the data folder come from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Log.h"
#include "platform/Settings.h"

namespace {

namespace fs = std::filesystem;

// Checks how settings are resolved, parsed and written back, and how the data folder is chosen.
// The fixture clears the environment variables involved and points XDG_CONFIG_HOME at a temporary
// folder, so loadSettings and storeSetting work on a file that writeFile can prepare.
// parseSettingsText and withSetting are given their text directly and need no file. Complaints
// about bad lines are collected through the log observer, which is global and is taken off again
// after each use.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the name it chose in place of the X's.
    char tmpl[] = "/tmp/ks-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    for (const char* name : kVariables) {
      // The value is copied into a string before unsetenv, after which the pointer from getenv may
      // no longer be used. A variable that was not set is not recorded and so stays unset after
      // the test.
      if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
      unsetenv(name);
    }
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  void TearDown() override {
    // Clears the whole list before restoring, so that a variable which only the test has set does
    // not reach the next one.
    for (const char* name : kVariables) unsetenv(name);
    for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    fs::remove_all(dir);
  }
  void writeFile(const std::string& text) {
    fs::create_directories(dir / "kamishibai");
    std::ofstream(dir / "kamishibai" / "settings.conf") << text;
  }

  // A variable that a test sets has to be listed here, or its value stays behind after the test.
  static constexpr const char* kVariables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME",
                                               "KAMISHIBAI_SERVER_URL", "KAMISHIBAI_WEB_URL"};
  fs::path dir;
  std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(SettingsTest, FlagsThenEnvironmentThenFileThenDefaults) {
  // With no flag, variable or file, both addresses fall back to the default.
  EXPECT_EQ(plat::loadSettings({}).serverUrl, "http://127.0.0.1:8080/");
  EXPECT_EQ(plat::loadSettings({}).webUrl, "http://127.0.0.1:8080/");

  // Covers a comment, an empty line and "=" with and without spaces around it.
  writeFile("# mine\nserver_url = http://file.example/kpw\n\nweb_url=http://file.example/web/\n");
  EXPECT_EQ(plat::loadSettings({}).serverUrl, "http://file.example/kpw/");  // "/" added
  EXPECT_EQ(plat::loadSettings({}).webUrl, "http://file.example/web/");

  // Each setting is resolved by itself: the variable replaces the server address, while the web
  // address still comes from the file.
  setenv("KAMISHIBAI_SERVER_URL", "http://env.example/", 1);
  EXPECT_EQ(plat::loadSettings({}).serverUrl, "http://env.example/");
  EXPECT_EQ(plat::loadSettings({}).webUrl, "http://file.example/web/");

  plat::SettingsFlags flags{"http://flag.example/", "http://flag.example/w/"};
  EXPECT_EQ(plat::loadSettings(flags).serverUrl, "http://flag.example/");
  EXPECT_EQ(plat::loadSettings(flags).webUrl, "http://flag.example/w/");
}

TEST_F(SettingsTest, ABadLineIsReportedWithFileAndLineAndSkipped) {
  std::vector<std::string> errors;
  plat::setLogObserver([&](plat::LogLevel, std::string_view m) { errors.emplace_back(m); });
  auto settings =
      plat::parseSettingsText("server_url = http://a/\njunk\ncolour = red\n", "settings.conf");
  // The observer holds a reference to the local errors, so it has to go before that vector does.
  plat::setLogObserver(nullptr);
  EXPECT_EQ(settings.serverUrl, "http://a/");
  // Lines are counted from 1, and the two bad ones do not cost the good first line its effect.
  EXPECT_EQ(errors, (std::vector<std::string>{"settings.conf:2: expected \"name = value\"",
                                              "settings.conf:3: unknown setting \"colour\""}));
}

TEST_F(SettingsTest, FullscreenIsReadFromTheFileAndKeptInIt) {
  EXPECT_FALSE(plat::loadSettings({}).fullscreen);
  ASSERT_TRUE(plat::storeSetting("fullscreen", "true"));  // no file, no folder yet
  EXPECT_TRUE(plat::loadSettings({}).fullscreen);
  writeFile("# mine\nserver_url = http://file.example/\nfullscreen = true\n");
  ASSERT_TRUE(plat::storeSetting("fullscreen", "false"));
  EXPECT_FALSE(plat::loadSettings({}).fullscreen);
  EXPECT_EQ(plat::loadSettings({}).serverUrl, "http://file.example/");
  // Reads the raw text, since loadSettings would not show whether the comment and the other
  // setting kept their lines.
  std::ifstream in(dir / "kamishibai" / "settings.conf");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "# mine\nserver_url = http://file.example/\nfullscreen = false\n");

  std::vector<std::string> errors;
  plat::setLogObserver([&](plat::LogLevel, std::string_view m) { errors.emplace_back(m); });
  // Only the words true and false are taken, so "yes" leaves the default of false.
  EXPECT_FALSE(plat::parseSettingsText("fullscreen = yes\n", "settings.conf").fullscreen);
  plat::setLogObserver(nullptr);
  EXPECT_EQ(errors, std::vector<std::string>{
                        "settings.conf:1: fullscreen is \"true\" or \"false\", not \"yes\""});
}

TEST_F(SettingsTest, VolumesAndTheMuteAreReadFromTheFileAndOutOfRangeValuesLeftAtTheirDefault) {
  EXPECT_EQ(plat::loadSettings({}).volumes, plat::SoundVolumes{});
  // 0 and 100 are the ends of the range and both are accepted.
  writeFile("music_volume = 40\nsound_volume=0\nvoice_volume = 100\nmute = true\n");
  EXPECT_EQ(plat::loadSettings({}).volumes, (plat::SoundVolumes{40, 0, 100, true}));
  ASSERT_TRUE(plat::storeSetting("mute", "false"));
  EXPECT_FALSE(plat::loadSettings({}).volumes.mute);

  std::vector<std::string> errors;
  plat::setLogObserver([&](plat::LogLevel, std::string_view m) { errors.emplace_back(m); });
  // 101 and -1 lie just outside the range, "loud" is no number, and 1 is not taken for true. Each
  // line is reported by itself, and all four values stay at their defaults.
  const plat::SoundVolumes bad =
      plat::parseSettingsText(
          "music_volume = 101\nsound_volume = -1\nvoice_volume = loud\nmute = 1\n", "settings.conf")
          .volumes;
  plat::setLogObserver(nullptr);
  EXPECT_EQ(bad, plat::SoundVolumes{});
  EXPECT_EQ(errors,
            (std::vector<std::string>{
                "settings.conf:1: music_volume is a whole number from 0 to 100, not \"101\"",
                "settings.conf:2: sound_volume is a whole number from 0 to 100, not \"-1\"",
                "settings.conf:3: voice_volume is a whole number from 0 to 100, not \"loud\"",
                "settings.conf:4: mute is \"true\" or \"false\", not \"1\""}));
}

TEST_F(SettingsTest, TextSpeedAndAutoDelayAreReadFromTheFile) {
  EXPECT_EQ(plat::loadSettings({}).textSpeed, "normal");
  EXPECT_EQ(plat::loadSettings({}).autoDelayMs, 1500);
  writeFile("text_speed = instant\nauto_delay = 4000\n");
  EXPECT_EQ(plat::loadSettings({}).textSpeed, "instant");
  EXPECT_EQ(plat::loadSettings({}).autoDelayMs, 4000);
  // A bad value keeps the default.
  const std::pair<const char*, const char*> cases[] = {
      {"text_speed = Fast", "text_speed is slow, normal, fast or instant, not \"Fast\""},
      {"auto_delay = 99", "auto_delay is a whole number of milliseconds from 100 to 60000"},
      {"auto_delay = 60001", "from 100 to 60000, not \"60001\""},
      {"auto_delay = 1.5", "not \"1.5\""},
      {"auto_delay = 2000ms", "not \"2000ms\""},
      {"auto_delay = 99999999999", "not \"99999999999\""},
  };
  // Each case parses a single bad line. "Fast" fails because case matters, 99 and 60001 are one
  // step outside 100 to 60000, and 1.5 and 2000ms show that the whole value has to be a plain
  // number. 99999999999 does not fit 32 bits and still has to be reported as it was written.
  for (const auto& [line, reason] : cases) {
    std::vector<std::string> errors;
    plat::setLogObserver([&](plat::LogLevel, std::string_view m) { errors.emplace_back(m); });
    const auto settings = plat::parseSettingsText(std::string(line) + "\n", "s.conf");
    plat::setLogObserver(nullptr);
    EXPECT_EQ(settings.textSpeed, "normal") << line;
    EXPECT_EQ(settings.autoDelayMs, 1500) << line;
    ASSERT_EQ(errors.size(), 1u) << line;
    EXPECT_TRUE(errors[0].starts_with("s.conf:1: ")) << errors[0];
    // The reason is only a part of the message: some cases give its beginning, others just the
    // quoted value at its end.
    EXPECT_NE(errors[0].find(reason), std::string::npos) << errors[0];
  }
}

TEST(Settings, ASettingIsWrittenOverTheLineThatCountsOrAdded) {
  // The text before and after fullscreen is set to true. A new line goes at the end, after a line
  // break if the text lacks one. A commented line and the longer name fullscreenx do not count as
  // the setting, and a replaced line loses its indentation.
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"", "fullscreen = true\n"},
      {"web_url = http://a/", "web_url = http://a/\nfullscreen = true\n"},
      {"fullscreen=false\n# fullscreen = false\n", "fullscreen = true\n# fullscreen = false\n"},
      // The last line of a name is the one that counts; the earlier one stays as it was.
      {"fullscreen = false\nx = 1\n  fullscreen = false",
       "fullscreen = false\nx = 1\nfullscreen = true\n"},
      {"fullscreenx = 1\n", "fullscreenx = 1\nfullscreen = true\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::withSetting(c.text, "fullscreen", "true"), c.written) << c.text;
}

TEST_F(SettingsTest, TheDataFolderFollowsTheFlagOrTheXdgDataHome) {
  // A folder from the flag is taken as it stands, without the kamishibai subfolder that the other
  // sources get.
  EXPECT_EQ(plat::dataDirectory(std::string("/srv/save")), fs::path("/srv/save"));
  // XDG_DATA_HOME, HOME ("" unset) and the folder; relative paths are ignored, and without an
  // absolute one there is no folder at all rather than one in the working directory.
  const std::tuple<const char*, const char*, std::optional<fs::path>> cases[] = {
      {"/xdg/data", "/home/u", fs::path("/xdg/data/kamishibai")},
      {"relative/ignored", "/home/u", fs::path("/home/u/.local/share/kamishibai")},
      {"", "/home/u", fs::path("/home/u/.local/share/kamishibai")},
      {"", "", std::nullopt},
      {"relative/ignored", "", std::nullopt},
      {"", "relative-home", std::nullopt},
  };
  for (const auto& [xdg, home, folder] : cases) {
    for (auto [name, value] : {std::pair{"XDG_DATA_HOME", xdg}, std::pair{"HOME", home}}) {
      // An empty string in the table means that the variable is removed, not set to an empty
      // value.
      if (*value) setenv(name, value, 1);
      else unsetenv(name);
    }
    EXPECT_EQ(plat::dataDirectory(std::nullopt), folder) << xdg << " " << home;
  }
  // The last case left HOME at "relative-home". Without XDG_CONFIG_HOME there is then no absolute
  // folder to look in, so there is no settings path, and loadSettings still returns the defaults.
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(plat::settingsFilePath(), std::nullopt) << "HOME is relative here";
  EXPECT_EQ(plat::loadSettings({}).serverUrl, plat::kDefaultServerUrl);
}

}  // namespace
