// A language change from outside, as a player would see it: the test story's part one bundled in
// Japanese and English, served by `kamishibai-tool serve`, fetched by `kamishibai --lang`, then
// played; and back to Japanese.
#include <gtest/gtest.h>

#include "Player.h"
#include "tests/common/ServedFolder.h"

namespace playtest {
namespace {

/// The first lines of part one, speaker and text.
std::vector<std::pair<std::string, std::string>> FirstLines(const std::filesystem::path& data) {
  Playback run = Play("--scene Game --exec-scn -1 --autoplay", data);
  EXPECT_EQ(run.status, 0) << run.errors;
  std::vector<std::pair<std::string, std::string>> lines;
  for (const auto& e : Events(run, "line")) {
    lines.emplace_back(e.value("speaker", ""), e.value("text", ""));
    if (lines.size() == 2) break;
  }
  return lines;
}

TEST(LanguageChange, BundledEnglishIsPlayedAndJapaneseComesBack) {
  TempFolder out, data;
  const std::string bundle = std::string(KS_BIN_DIR) + "/kamishibai-tool bundle " +
                             KS_TEST_DATA_DIR + "/content -o " + out.path.string() +
                             " --platform mac";
  ASSERT_EQ(std::system(bundle.c_str()), 0);
  Served served(out.path);
  ASSERT_FALSE(served.url.empty());

  Playback english =
      Play("--server-url " + served.url + " --lang en --scene Loading --autoplay", data.path);
  ASSERT_EQ(english.status, 0) << english.errors;
  ASSERT_EQ(Events(english, "scene").back().value("name", ""), "Title");
  using Lines = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(FirstLines(data.path), (Lines{{"Akari", "Good morning! What a lovely day~."},
                                          {"Bunta", "Morning, Akari. Good morning!"}}));

  Playback japanese = Play("--server-url " + served.url + " --lang jp --autoplay", data.path);
  ASSERT_EQ(japanese.status, 0) << japanese.errors;
  EXPECT_EQ(FirstLines(data.path), (Lines{{"あかり", "おはよう！今日はいい天気〜。"},
                                          {"ぶんた", "おはよう、あかり。Good morning!"}}));
}

TEST(LanguageChange, AnUnknownLanguageIsAStartUpError) {
  TempFolder data;
  Playback run = Play("--lang fr", data.path);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("--lang: expected jp, en or th"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace playtest
