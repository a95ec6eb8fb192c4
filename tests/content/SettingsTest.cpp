// Where the two settings and the data folder come from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/Log.h"
#include "platform/Settings.h"

namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ks-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    for (const char* name : kVariables) {
      if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
      unsetenv(name);
    }
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : kVariables) unsetenv(name);
    for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    fs::remove_all(dir);
  }
  void writeFile(const std::string& text) {
    fs::create_directories(dir / "kamishibai");
    std::ofstream(dir / "kamishibai" / "settings.conf") << text;
  }

  static constexpr const char* kVariables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                               "KAMISHIBAI_SERVER_URL", "KAMISHIBAI_WEB_URL"};
  fs::path dir;
  std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(SettingsTest, FlagsThenEnvironmentThenFileThenDefaults) {
  EXPECT_EQ(plat::loadSettings({}).serverUrl, "http://127.0.0.1:8080/");
  EXPECT_EQ(plat::loadSettings({}).webUrl, "http://127.0.0.1:8080/");

  writeFile("# mine\nserver_url = http://file.example/kpw\n\nweb_url=http://file.example/web/\n");
  EXPECT_EQ(plat::loadSettings({}).serverUrl, "http://file.example/kpw/");  // "/" added
  EXPECT_EQ(plat::loadSettings({}).webUrl, "http://file.example/web/");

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
  plat::setLogObserver(nullptr);
  EXPECT_EQ(settings.serverUrl, "http://a/");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(errors[0].starts_with("settings.conf:2: ")) << errors[0];
  EXPECT_TRUE(errors[1].starts_with("settings.conf:3: ")) << errors[1];
}

TEST_F(SettingsTest, TheDataFolderFollowsTheFlagOrTheXdgDataHome) {
  EXPECT_EQ(plat::dataDirectory(std::string("/srv/save")), fs::path("/srv/save"));
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  EXPECT_EQ(plat::dataDirectory(std::nullopt), fs::path("/xdg/data/kamishibai"));
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(plat::dataDirectory(std::nullopt).filename(), "kamishibai");
  EXPECT_TRUE(plat::dataDirectory(std::nullopt).string().ends_with(".local/share/kamishibai"));
}

}  // namespace
