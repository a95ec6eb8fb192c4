// Whole parts of the test story played by the autoplay bot, checked against the story's source.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "Player.h"
#include "scenario/GString.h"

namespace {

using playtest::Events;
using playtest::Play;
using playtest::Playback;
using playtest::TempFolder;

const GString& Table() {
  static const auto table = GString::Parse(
      playtest::ReadFile(std::string(KS_TEST_DATA_DIR) + "/../../assets/Common/GStrings.txt"),
      nullptr);
  return *table;
}

std::vector<std::vector<std::string>> SourceLines(int fileNumber) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(playtest::ReadFile(playtest::StoryFile(fileNumber)));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    lines.push_back(fields);
  }
  return lines;
}

/// Text as the window shows it: bracket tokens dropped, "#" a line break, label keys replaced.
std::string Shown(std::string_view source) {
  std::string shown;
  for (std::size_t i = 0; i < source.size();) {
    const unsigned char lead = static_cast<unsigned char>(source[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view ch = source.substr(i, length);
    i += length;
    if (ch == "[") {
      i = std::min(source.find(']', i), source.size() - 1) + 1;
    } else if (ch == "#") {
      shown += '\n';
    } else if (auto label = Table().Label(ch)) {
      shown += *label;
    } else {
      shown += ch;
    }
  }
  return shown;
}

struct Dialogue {
  std::string speaker;
  std::string text;
  bool endsPart = false;  ///< The next line ends the part.
  friend bool operator<(const Dialogue& a, const Dialogue& b) {
    return std::tie(a.speaker, a.text) < std::tie(b.speaker, b.text);
  }
};

/// Every dialogue line of a story file as the transcript should report it, in file order.
std::vector<Dialogue> SourceDialogue(int fileNumber) {
  const auto lines = SourceLines(fileNumber);
  std::vector<Dialogue> dialogue;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& f = lines[i];
    if (f.size() < 3 || f[0] != "4") continue;
    const std::string key = f[1].substr(0, f[1].find('['));
    Dialogue d{Table().CharName(key), Shown(f[2])};
    // A name-box command in the text names the speaker of a line that has none.
    if (const auto at = f[2].find("[8 "); at != std::string::npos)
      d.speaker = Table().CharName(f[2].substr(at + 3, f[2].find(']', at) - at - 3));
    if (key == "/" && !dialogue.empty())
      d = {dialogue.back().speaker, dialogue.back().text + "\n" + d.text};
    d.endsPart = i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] == "9";
    dialogue.push_back(d);
  }
  return dialogue;
}

Dialogue Said(const nlohmann::json& line) {
  return {line["speaker"].get<std::string>(), line["text"].get<std::string>()};
}

/// The label lists of every choice line of a story file.
std::set<std::vector<std::string>> SourceChoices(int fileNumber) {
  std::set<std::vector<std::string>> choices;
  for (const auto& f : SourceLines(fileNumber)) {
    if (f.size() < 2 || f[0] != "6") continue;
    std::vector<std::string> labels;
    std::istringstream entries(f[1]);
    for (std::string entry; std::getline(entries, entry, '#');) {
      std::string label = Shown(entry.substr(0, entry.rfind('&')));
      if (label.starts_with('#')) label.erase(0, 1);  // a dark button's mark
      labels.push_back(label);
    }
    choices.insert(labels);
  }
  return choices;
}

void ExpectCleanEndAtTitle(const Playback& run) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(Events(run, "log").empty()) << Events(run, "log").front().dump();
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back(),
            (nlohmann::json{{"t", run.events.back()["t"]}, {"ev", "scene"}, {"name", "Title"}}));
}

struct Part {
  int execScn;
  int fileNumber;
};

class PartPlaythrough : public testing::TestWithParam<Part> {};

TEST_P(PartPlaythrough, EveryLineShownIsTheStorysWithItsSpeakerUpToThePartEnd) {
  TempFolder data;
  const Playback run =
      Play("--scene Game --autoplay --exec-scn " + std::to_string(GetParam().execScn), data.root);
  ExpectCleanEndAtTitle(run);

  const std::vector<Dialogue> source = SourceDialogue(GetParam().fileNumber);
  const std::set<Dialogue> known(source.begin(), source.end());
  const auto lines = Events(run, "line");
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines)
    EXPECT_TRUE(known.contains(Said(line))) << "not in the story: " << line.dump();
  EXPECT_EQ(lines.front()["speaker"], source.front().speaker);
  EXPECT_EQ(lines.front()["text"], source.front().text);
  const auto last = known.find(Said(lines.back()));
  EXPECT_TRUE(last != known.end() && last->endsPart)
      << "the last line does not end the part: " << lines.back().dump();

  const auto choices = SourceChoices(GetParam().fileNumber);
  for (const auto& event : Events(run, "choices"))
    EXPECT_TRUE(choices.contains(event["labels"].get<std::vector<std::string>>())) << event.dump();
}

INSTANTIATE_TEST_SUITE_P(TestStory, PartPlaythrough,
                         testing::Values(Part{-1, 1}, Part{-2, 2}, Part{-3, 3}),
                         [](const auto& info) {
                           return "File" + std::to_string(info.param.fileNumber);
                         });

TEST(Autoplay, ThePolicyPicksTheChoiceThroughTheButtons) {
  // Part one's first choice goes into the shrine, the second back home.
  TempFolder data;
  const std::string home = Shown("やっぱり家に帰ろうかな……。");
  auto sawHome = [&](const Playback& run) {
    for (const auto& line : Events(run, "line"))
      if (line["text"] == home) return true;
    return false;
  };
  const Playback first = Play("--scene Game --exec-scn -1 --autoplay=first", data.root);
  const Playback second = Play("--scene Game --exec-scn -1 --autoplay=1", data.root);
  ExpectCleanEndAtTitle(first);
  ExpectCleanEndAtTitle(second);
  EXPECT_FALSE(sawHome(first));
  EXPECT_TRUE(sawHome(second));
}

TEST(Autoplay, AChoiceBeyondThoseOnScreenLeavesTheRunIdleAtTheChoice) {
  TempFolder data;
  const Playback run = Play("--scene Game --exec-scn -1 --autoplay=7", data.root);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.errors.find("autoplay: choice 7 asked for, but only 2 choices are on screen"),
            std::string::npos)
      << run.errors;
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(Events(run, "choices").size(), 1u);
  EXPECT_EQ(Events(run, "scene").size(), 1u);  // still in the game scene
}

}  // namespace
