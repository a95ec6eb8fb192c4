// The demo game's sounds: every music and effect its story folders name is a built-in sound,
// the three languages name the same ones, and all of them together stay small.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/Resources.h"
#include "scenario/ScnLine.h"
#include "tests/demo/DemoParts.h"
#include "tests/play/Player.h"

namespace {

using demo::StoryDir;

/// "line: music NAME" for every sound command in a scenario source's dialogue text, in order.
std::vector<std::string> SoundCommands(const std::string& path) {
  std::vector<std::string> found;
  std::istringstream in(playtest::ReadFile(path));
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    ++number;
    const scn::ScnLine line = scn::ReadLine(text);
    if (const auto* dialogue = std::get_if<scn::Dialogue>(&line.statement))
      for (const scn::Token& token : dialogue->tokens)
        if (token.code == 60) found.push_back(std::to_string(number) + ": " + token.arg);
  }
  return found;
}

TEST(DemoSound, EveryNamedSoundIsBuiltInAndTheLanguagesAgree) {
  plat::Resources resources;
  ASSERT_TRUE(resources.mount(KS_ASSETS_DIR));
  // The title's music is named by its layout rather than by a scenario line.
  EXPECT_TRUE(resources.exists("lumoxSnd/title", plat::ResourceKind::Sound));
  std::map<int, std::vector<std::string>> byPart;
  for (const char* lang : {"jp", "en", "th"})
    for (int n = 1; n <= 3; ++n) {
      const std::string file = StoryDir(lang) + "/scn" + std::to_string(n) + ".txt";
      const std::vector<std::string> commands = SoundCommands(file);
      EXPECT_FALSE(commands.empty()) << file;
      for (const std::string& command : commands) {
        std::istringstream words(command.substr(command.find(' ') + 1));
        std::string channel, name;
        words >> channel >> name;
        EXPECT_TRUE(channel == "music" || channel == "sound") << file << ":" << command;
        if (!name.empty()) {
          EXPECT_TRUE(resources.exists("lumoxSnd/" + name, plat::ResourceKind::Sound))
              << file << ":" << command;
        }
      }
      if (!byPart.contains(n)) byPart[n] = commands;
      EXPECT_EQ(commands, byPart[n]) << file << " differs from story/jp";
    }
}

TEST(DemoSound, AllTheSoundsTogetherStayUnderTheirBudget) {
  constexpr std::uintmax_t kBudget = 5 * 1024 * 1024 / 2;  // 2.5 MiB
  std::uintmax_t total = 0;
  int files = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(KS_ASSETS_DIR) + "/lumoxSnd"))
    if (entry.is_regular_file()) total += entry.file_size(), ++files;
  EXPECT_GE(files, 4);
  EXPECT_LT(total, kBudget) << total << " bytes in " << files << " files";
}

}  // namespace
