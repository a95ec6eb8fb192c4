// Live reload: the player runs on a story folder with --watch while the test edits the folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../render/RenderFixture.h"
#include "Player.h"

namespace {

namespace fs = std::filesystem;
using playtest::ReadFile;
using playtest::StoryFile;
using playtest::TempFolder;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(10);
constexpr const char* kRed = R"(<svg xmlns="http://www.w3.org/2000/svg" width="768" height="1148">
<rect width="768" height="1148" fill="#ff0000"/></svg>)";

/// The player on a story folder, watching it; ended by the test when it is done. With
/// `screenshots` it writes one every other frame (an idle game runs two frames a second).
class WatchedPlayer {
 public:
  explicit WatchedPlayer(const TempFolder& story, bool screenshots = false) {
    transcript_ = scratch_.path / "transcript.jsonl";
    shots_ = scratch_.path / "shots";
    const std::string player = std::string(KS_BIN_DIR) + "/kamishibai";
    std::vector<std::string> args = {player,
                                     "--story",
                                     story.path.string(),
                                     "--watch",
                                     "--headless",
                                     "--dt",
                                     "0.0167",
                                     "--scene",
                                     "Game",
                                     "--exec-scn",
                                     "-1",
                                     "--data-dir",
                                     (scratch_.path / "data").string(),
                                     "--transcript",
                                     transcript_.string()};
    if (screenshots) args.insert(args.end(), {"--screenshot-every", "2", shots_.string()});
    pid_ = ::fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::freopen("/dev/null", "w", stderr);
      ::execv(player.c_str(), argv.data());
      ::_exit(127);
    }
  }
  ~WatchedPlayer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  /// The transcript's events written so far.
  std::vector<nlohmann::json> Events() const {
    std::vector<nlohmann::json> events;
    std::istringstream lines(ReadFile(transcript_));
    for (std::string line; std::getline(lines, line);)
      events.push_back(nlohmann::json::parse(line, nullptr, false));
    return events;
  }
  /// Waits until the transcript holds `count` events that `match`; false after the timeout.
  bool WaitFor(const std::function<bool(const nlohmann::json&)>& match, std::size_t count = 1) {
    for (const auto until = Clock::now() + kTimeout; Clock::now() < until;) {
      std::size_t found = 0;
      for (const auto& e : Events()) found += match(e) ? 1 : 0;
      if (found >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool WaitForLine(const std::string& text, std::size_t count = 1) {
    return WaitFor(
        [&](const nlohmann::json& e) {
          return e.value("ev", "") == "line" && e.value("text", "") == text;
        },
        count);
  }
  /// The colour of the background's top left in the latest screenshot taken after `since`.
  std::optional<kstest::Rgb> CornerAfter(fs::file_time_type since) const {
    std::optional<fs::path> latest;
    fs::file_time_type newest = since;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(shots_, ec)) {
      const auto written = entry.last_write_time(ec);
      if (!ec && written > newest) newest = written, latest = entry.path();
    }
    if (!latest) return std::nullopt;
    const kstest::Picture shot = kstest::Picture::load(latest->string());
    if (shot.width == 0) return std::nullopt;
    return shot.at(20, 300);
  }

 private:
  TempFolder scratch_;
  fs::path transcript_, shots_;
  pid_t pid_ = -1;
};

void Edit(const TempFolder& story, const std::string& from, const std::string& to) {
  const fs::path file = story.path / "scn1.txt";
  std::string text = ReadFile(file);
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  story.put("scn1.txt", text.replace(at, from.size(), to));
}

void PutStory(const TempFolder& story) {
  for (int n = 1; n <= 3; ++n)
    story.put("scn" + std::to_string(n) + ".txt", ReadFile(StoryFile(n)));
}

bool IsLine(const nlohmann::json& e) { return e.value("ev", "") == "line"; }

TEST(StoryWatch, AnEditOfTheLineOnScreenShowsItAgainAndNothingElse) {
  TempFolder story;
  PutStory(story);
  WatchedPlayer player(story);
  // The game waits at line index 2, the first dialogue line.
  ASSERT_TRUE(player.WaitForLine("おはよう！今日はいい天気〜。"));

  // That line's text: the same line again with the new text, and nothing between the write and
  // it: no scene, no curtain or title card, no other line.
  const std::size_t before = player.Events().size();
  const auto edited = Clock::now();
  Edit(story, "4\tA\tおはよう！", "4\tA\tこんばんは！");
  ASSERT_TRUE(player.WaitForLine("こんばんは！今日はいい天気〜。"));
  const auto delay =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - edited).count();
  RecordProperty("reload_ms", static_cast<int>(delay));
  std::printf("reload after an edit: %lld ms\n", static_cast<long long>(delay));
  std::vector<nlohmann::json> events = player.Events();
  ASSERT_EQ(events.size(), before + 1);

  // An earlier line (the chapter title): nothing is shown again; the game keeps its place, where
  // the next edit of the line on screen shows.
  Edit(story, "はじまりの朝", "はじまりの夜");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Edit(story, "4\tA\tこんばんは！", "4\tA\tこんにちは！");
  ASSERT_TRUE(player.WaitForLine("こんにちは！今日はいい天気〜。"));
  events = player.Events();
  EXPECT_EQ(events.size(), before + 2);

  // A malformed line on screen: the error names the source and its line; nothing is shown anew.
  Edit(story, "4\tA\tこんにちは！", "4A\tこんにちは！");
  ASSERT_TRUE(player.WaitFor([](const nlohmann::json& e) {
    return e.value("ev", "") == "log" &&
           e.value("msg", "") ==
               "scn1.txt:3: error: not a line type, a tab and arguments: the line type \"4A\" is "
               "not a number; the game stays where it was";
  }));
  Edit(story, "4A\tこんにちは！", "4\tA\tまた会えたね！");
  ASSERT_TRUE(player.WaitForLine("また会えたね！今日はいい天気〜。"));
  events = player.Events();
  EXPECT_EQ(std::count_if(events.begin(), events.end(), IsLine), 4);
}

TEST(StoryWatch, ABackgroundEditAndAChangedPictureShowOnTheSameLine) {
  TempFolder story;
  PutStory(story);
  story.put("lumoxImg/bg/room1.svg", kRed);
  std::string blue = kRed;
  blue.replace(blue.find("#ff0000"), 7, "#0000ff");
  story.put("lumoxImg/bg/blue.svg", blue);
  WatchedPlayer player(story, true);
  const std::string line = "おはよう！今日はいい天気〜。";
  ASSERT_TRUE(player.WaitForLine(line));
  // The background's corner in the latest screenshot taken after `since` comes to hold `holds`.
  const auto corner = [&](const char* what, fs::file_time_type since, auto holds) {
    std::optional<kstest::Rgb> seen;
    for (const auto until = Clock::now() + kTimeout; Clock::now() < until;) {
      seen = player.CornerAfter(since);
      if (seen && holds(*seen)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << what << ": "
                  << (seen ? std::to_string(seen->r) + "," + std::to_string(seen->g) + "," +
                                 std::to_string(seen->b)
                           : std::string("no screenshot"));
  };
  corner("the line's background", fs::file_time_type::clock::now(),
         [](kstest::Rgb c) { return c.r > 200 && c.b < 50; });

  // A background token on the line on screen: it shows, on the line revealed again.
  const auto edited = fs::file_time_type::clock::now();
  Edit(story, "4\tA\tおはよう！", "4\tA\t[20 blue]おはよう！");
  ASSERT_TRUE(player.WaitForLine(line, 2));
  corner("the token's background", edited, [](kstest::Rgb c) { return c.b > 200 && c.r < 50; });

  // A picture: drawn anew where it stands.
  std::string green = kRed;
  green.replace(green.find("#ff0000"), 7, "#00ff00");
  const auto repainted = fs::file_time_type::clock::now();
  story.put("lumoxImg/bg/blue.svg", green);
  corner("the picture drawn anew", repainted, [](kstest::Rgb c) { return c.g > 200 && c.b < 50; });
}

/// The text the first dialogue line of a scenario source shows: after its speaker, without its
/// bracket tokens.
std::string FirstDialogue(const fs::path& source) {
  std::istringstream lines(ReadFile(source));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("4\t")) continue;
    std::string text = line.substr(line.find('\t', 2) + 1), shown;
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (text[k] == '[') k = text.find(']', k);
      else shown += text[k];
    }
    return shown;
  }
  return "";
}

TEST(StoryWatch, WithoutAStoryFolderItPlaysAndWatchesTheBuiltInStorysSources) {
  TempFolder data;
  const playtest::Playback run = playtest::Play("--watch --scene Game --exec-scn -1", data.path);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<nlohmann::json> lines = playtest::Events(run, "line");
  ASSERT_FALSE(lines.empty());
  // The sources win over every mount, as a story folder does.
  EXPECT_EQ(lines[0].value("text", ""),
            FirstDialogue(fs::path(KS_ASSETS_DIR) / "../story/jp/scn1.txt"));
}

TEST(StoryWatch, AGameHaltedAtALineGoesOnFromItOnceTheFileIsFixed) {
  TempFolder story;
  story.put("scn1.txt", "1\t1,Morning,room1\n3\tAsmile\n6\tYes&3#No&99\n4\tA\tYes.\n9\t1\n");
  WatchedPlayer player(story);
  ASSERT_TRUE(player.WaitFor([](const nlohmann::json& e) {
    return e.value("ev", "") == "log" && e.value("msg", "").starts_with("scn1.txt:3: error:");
  }));
  Edit(story, "No&99", "No&3");
  ASSERT_TRUE(player.WaitFor([](const nlohmann::json& e) {
    return e.value("ev", "") == "choices" && e["labels"] == nlohmann::json{"Yes", "No"};
  }));
}

}  // namespace
