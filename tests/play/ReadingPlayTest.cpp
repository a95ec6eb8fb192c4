// The backlog, auto-forward and the text speed, played by the player binary through scripted
// input and read back from its transcript.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Player.h"

namespace {

using playtest::Events;
using playtest::Play;
using playtest::Playback;
using playtest::TempFolder;

constexpr double kFrameMs = 16.7;  // the frame time Play runs at

/// A settings file of its own for the runs in its scope: the player's reading settings.
class SettingsFile {
 public:
  explicit SettingsFile(const std::string& text) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) saved_ = old;
    had_ = old != nullptr;
    std::filesystem::create_directories(folder_.path / "kamishibai");
    std::ofstream(folder_.path / "kamishibai" / "settings.conf") << text;
    setenv("XDG_CONFIG_HOME", folder_.path.c_str(), 1);
  }
  ~SettingsFile() {
    if (had_) setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }

 private:
  TempFolder folder_;
  std::string saved_;
  bool had_ = false;
};

/// Part one from its start with the scripted input `steps`, its data in `data`.
Playback PlaySteps(const std::string& steps, const TempFolder& data) {
  TempFolder scratch;
  const auto script = scratch.path / "steps.jsonl";
  std::ofstream(script) << steps;
  return Play("--scene Game --exec-scn -1 --input " + script.string(), data.path);
}

/// Characters as the window counts them: code points, line feeds left out.
int Characters(const std::string& text) {
  int n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 && c != '\n';
  return n;
}

TEST(BacklogPlay, HoldsTheLinesShownPassedBySkipAndTheChoiceTaken) {
  SettingsFile settings("");
  TempFolder data;
  // A first playthrough reads every line of part one, so that the second may skip them.
  const Playback first = Play("--scene Game --exec-scn -1 --autoplay=first", data.path);
  ASSERT_EQ(first.status, 0) << first.errors;
  // Two lines, the skip up to the choice's question, the choice, one line more, the backlog.
  const Playback run = PlaySteps(
      "{\"tap\":[384,600]}\n"
      "{\"tap\":\"@BtnSkip\"}\n"
      "{\"tap\":[384,600]}\n"
      "{\"tap\":\"神社へ行く\"}\n"
      "{\"tap\":[384,600]}\n"
      "{\"wheel\":1}\n",
      data);
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto logs = Events(run, "backlog");
  ASSERT_EQ(logs.size(), 1u);

  // What the first playthrough showed up to the same line, a continued window once, whole, and
  // the choice where it was taken.
  nlohmann::json expected = nlohmann::json::array();
  std::string lastText;
  for (const auto& e : first.events) {
    if (e.value("ev", "") == "choices")
      expected.push_back({{"speaker", ""}, {"text", "神社へ行く"}, {"choice", true}});
    if (e.value("ev", "") != "line") continue;
    const std::string text = e["text"];
    const nlohmann::json line{{"speaker", e["speaker"]}, {"text", text}};
    if (!lastText.empty() && text.starts_with(lastText + "\n")) expected.back() = line;
    else expected.push_back(line);
    lastText = text;
    if (text == "ふむ、素直な子じゃ。") break;
  }
  const nlohmann::json& lines = logs[0]["lines"];
  EXPECT_EQ(lines, expected);
  const auto choice = std::find_if(lines.begin(), lines.end(),
                                   [](const auto& l) { return l.value("choice", false); });
  EXPECT_GE(choice - lines.begin(), 12) << "at least twelve lines before the choice";
  EXPECT_LT(Events(run, "line").size(), 8u) << "most of them were passed by the skip";
}

TEST(BacklogPlay, ClosesByTheWheelPastTheEndEscapeOrARightClickAndStartsEmptyWithThePart) {
  SettingsFile settings("");
  TempFolder data;
  const Playback run = PlaySteps(
      "{\"wheel\":1}\n"
      "{\"wheel\":-1}\n"
      "{\"tap\":[384,600]}\n"
      "{\"key\":\"PageUp\"}\n"
      "{\"tap\":[384,600]}\n"
      "{\"key\":\"Escape\"}\n"
      "{\"tap\":[384,600]}\n"
      "{\"key\":\"PageUp\"}\n"
      "{\"tap\":[384,600],\"button\":\"right\"}\n"
      "{\"tap\":[384,600]}\n",
      data);
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto logs = Events(run, "backlog");
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0]["lines"].size(), 1u) << "only the part's first line so far";
  EXPECT_EQ(logs[1]["lines"].size(), 2u);
  EXPECT_EQ(logs[2]["lines"].size(), 3u);
  // A tap on the open page scrolls nothing away and plays no line; once closed, taps play on.
  EXPECT_EQ(Events(run, "line").size(), 4u);
  EXPECT_TRUE(Events(run, "menu").empty())
      << "Escape and the right click closed the backlog, not opened the menu";
}

TEST(BacklogPlay, StartsEmptyWhenASlotIsLoaded) {
  SettingsFile settings("");
  TempFolder data;
  // Three lines, saved in the first slot, back to the title, and that slot loaded again.
  const Playback run = PlaySteps(
      "{\"tap\":[384,600]}\n"
      "{\"tap\":[384,600]}\n"
      "{\"tap\":\"@BtnMenu\"}\n"
      "{\"tap\":\"セーブ\"}\n"
      "{\"tap\":\"@SaveBox[0]/Button\"}\n"
      "{\"tap\":\"@CloseBtn\"}\n"
      "{\"tap\":\"@BtnMenu\"}\n"
      "{\"tap\":\"タイトルへ\"}\n"
      "{\"tap\":\"@TouchScreen\"}\n"
      "{\"tap\":\"つづきから\"}\n"
      "{\"tap\":\"@SaveBox[0]/Button\"}\n"
      "{\"wheel\":1}\n",
      data);
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto lines = Events(run, "line");
  ASSERT_EQ(lines.size(), 4u);
  const auto logs = Events(run, "backlog");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0]["lines"],
            nlohmann::json::array({{{"speaker", lines[3]["speaker"]}, {"text", lines[3]["text"]}}}))
      << "only the line the slot resumed at";
}

TEST(BacklogPlay, StartsEmptyWhenAFileSwitchStartsAPartWithinTheScene) {
  SettingsFile settings("");
  TempFolder story, data, scratch;
  story.put("scn1.txt", "4\t_\tone\n4\t_\ttwo\n10\t1\t0\n");
  story.put("scn2.txt", "4\t_\tthree\n4\t_\tfour\n");
  const auto script = scratch.path / "steps.jsonl";
  std::ofstream(script) << "{\"tap\":[384,600]}\n{\"tap\":[384,600]}\n{\"wheel\":1}\n";
  const Playback run = Play(
      "--scene Game --exec-scn -1 --story " + story.path.string() + " --input " + script.string(),
      data.path);
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto logs = Events(run, "backlog");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0]["lines"], nlohmann::json::array({{{"speaker", ""}, {"text", "three"}}}))
      << "part two's first line only";
}

/// The frames from one line event to the next, after a line of how many characters.
struct Gap {
  double frames;
  int characters;
};

std::vector<Gap> AutoGaps(int baseDelayMs, Playback& run) {
  SettingsFile settings("text_speed = instant\nauto_delay = " + std::to_string(baseDelayMs) + "\n");
  TempFolder data;
  run = PlaySteps("{\"key\":\"A\"}\n", data);
  std::vector<Gap> gaps;
  const auto lines = Events(run, "line");
  for (std::size_t k = 1; k < lines.size(); ++k)
    gaps.push_back({static_cast<double>(lines[k]["t"].get<int>() - lines[k - 1]["t"].get<int>()),
                    Characters(lines[k - 1]["text"])});
  return gaps;
}

TEST(AutoForwardPlay, GoesOnWithNoTapAfterADelayThatGrowsWithTheLineAndStopsAtTheChoice) {
  Playback shortRun, longRun;
  const std::vector<Gap> shortGaps = AutoGaps(200, shortRun);
  const std::vector<Gap> longGaps = AutoGaps(1000, longRun);
  ASSERT_EQ(shortRun.status, 0) << shortRun.errors;
  ASSERT_GE(shortGaps.size(), 5u) << "five lines and more with no tap";
  ASSERT_EQ(shortGaps.size(), longGaps.size());
  EXPECT_EQ(Events(shortRun, "input").size(), 1u) << "the one key that turned it on";

  // Past each line's delay: the base and the share of each of its characters, never before; for
  // most lines the rest is the next line's short reveal, a few frames.
  std::vector<double> rest;
  for (std::size_t k = 0; k < shortGaps.size(); ++k) {
    const double delay = (200 + 60.0 * shortGaps[k].characters) / kFrameMs;
    rest.push_back(shortGaps[k].frames - delay);
    EXPECT_GE(rest.back(), -1) << "line " << k;
    // A longer base delay lengthens every gap by the difference, whatever the line (to a frame
    // and a tick: the reveal after the delay starts on a tick).
    EXPECT_NEAR(longGaps[k].frames - shortGaps[k].frames, 800 / kFrameMs, 2.5) << "line " << k;
  }
  std::sort(rest.begin(), rest.end());
  EXPECT_LE(rest[rest.size() / 2], 4);

  // On, then off when the choice appears, and nothing played after it.
  const auto autos = Events(shortRun, "auto");
  ASSERT_EQ(autos.size(), 2u);
  EXPECT_EQ(autos[0]["on"], true);
  EXPECT_EQ(autos[1]["on"], false);
  const auto choices = Events(shortRun, "choices");
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(autos[1]["t"], choices[0]["t"]);
  EXPECT_LT(Events(shortRun, "line").back()["t"].get<int>(), choices[0]["t"].get<int>());
}

TEST(AutoForwardPlay, ATapOrTheKeyAgainTurnsItOff) {
  SettingsFile settings("auto_delay = 60000\n");
  TempFolder data;
  const Playback run = PlaySteps(
      "{\"key\":\"A\"}\n"
      "{\"tap\":[384,600],\"after\":5}\n"
      "{\"key\":\"A\"}\n"
      "{\"key\":\"A\",\"after\":5}\n",
      data);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<bool> on;
  for (const auto& e : Events(run, "auto")) on.push_back(e["on"]);
  EXPECT_EQ(on, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(Events(run, "line").size(), 2u) << "the tap went on by one line, the minute never ran";
}

TEST(TextSpeedPlay, EachSpeedRevealsTheSameLineInFewerFrames) {
  std::vector<int> frames;
  std::vector<std::string> texts;
  for (const char* speed : {"slow", "normal", "fast", "instant"}) {
    SettingsFile settings(std::string("text_speed = ") + speed + "\n");
    TempFolder data;
    const Playback run = PlaySteps("{\"tap\":[384,600]}\n", data);
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto lines = Events(run, "line");
    const auto inputs = Events(run, "input");
    ASSERT_EQ(lines.size(), 2u) << speed;
    frames.push_back(lines[1]["t"].get<int>() - inputs[0]["t"].get<int>());
    texts.push_back(lines[1]["text"]);
  }
  // "おはよう、あかり。Good morning!": 24 characters, a pause after 、 and 。, a face motion.
  EXPECT_TRUE(std::is_sorted(frames.rbegin(), frames.rend())) << ::testing::PrintToString(frames);
  EXPECT_GT(frames[0], frames[1] * 3 / 2) << "slow: a character every other tick, pauses doubled";
  EXPECT_LT(frames[2], frames[1] * 3 / 4) << "fast: two characters a tick, pauses halved";
  EXPECT_LT(frames[3], frames[2]) << "instant";
  for (const std::string& text : texts) EXPECT_EQ(text, texts[0]);
}

}  // namespace
