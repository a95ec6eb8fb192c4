#pragma once
// What a story's source says the player shows: its dialogue lines as the transcript reports
// them (speaker's name, text with tokens dropped and labels replaced) and its choice labels.
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Player.h"
#include "scenario/GString.h"

namespace playtest {

/// The tab-separated fields of every line of a scenario source.
inline std::vector<std::vector<std::string>> SourceLines(const std::string& path) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(ReadFile(path));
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
inline std::string Shown(const GString& table, std::string_view source) {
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
    } else if (auto label = table.Label(ch)) {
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

/// Every dialogue line of a scenario source as the transcript should report it, in file order.
inline std::vector<Dialogue> SourceDialogue(const GString& table, const std::string& path) {
  const auto lines = SourceLines(path);
  std::vector<Dialogue> dialogue;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& f = lines[i];
    if (f.size() < 3 || f[0] != "4") continue;
    const std::string key = f[1].substr(0, f[1].find('['));
    Dialogue d{table.CharName(key), Shown(table, f[2])};
    // A name-box command in the text names the speaker of a line that has none.
    if (const auto at = f[2].find("[8 "); at != std::string::npos)
      d.speaker = table.CharName(f[2].substr(at + 3, f[2].find(']', at) - at - 3));
    if (key == "/" && !dialogue.empty())
      d = {dialogue.back().speaker, dialogue.back().text + "\n" + d.text};
    d.endsPart = i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] == "9";
    dialogue.push_back(d);
  }
  return dialogue;
}

inline Dialogue Said(const nlohmann::json& line) {
  return {line["speaker"].get<std::string>(), line["text"].get<std::string>()};
}

/// The label lists of every choice line of a scenario source.
inline std::set<std::vector<std::string>> SourceChoices(const GString& table,
                                                        const std::string& path) {
  std::set<std::vector<std::string>> choices;
  for (const auto& f : SourceLines(path)) {
    if (f.size() < 2 || f[0] != "6") continue;
    std::vector<std::string> labels;
    std::istringstream entries(f[1]);
    for (std::string entry; std::getline(entries, entry, '#');) {
      std::string label = Shown(table, entry.substr(0, entry.rfind('&')));
      if (label.starts_with('#')) label.erase(0, 1);  // a dark button's mark
      labels.push_back(label);
    }
    choices.insert(labels);
  }
  return choices;
}

/// A run that ended at the title after a clean part: exit 0, nothing on stderr, no log line,
/// and every sound that started stopped.
inline void ExpectCleanEndAtTitle(const Playback& run) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(Events(run, "log").empty()) << Events(run, "log").front().dump();
  ASSERT_FALSE(run.events.empty());
  const nlohmann::json last = LastBeforeTheEnd(run);
  EXPECT_EQ(last, (nlohmann::json{{"t", last["t"]}, {"ev", "scene"}, {"name", "Title"}}));
  int playing = 0;
  for (const nlohmann::json& sound : Events(run, "sound")) playing += sound["on"] ? 1 : -1;
  EXPECT_EQ(playing, 0) << "a sound started with no stop";
}

}  // namespace playtest
