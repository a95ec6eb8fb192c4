// Every example of the writer's reference (docs/writing.md) lints clean and plays to its end, in
// a copy of the starter story with the example as its file.
#include <gtest/gtest.h>

#include <regex>

#include "Player.h"
#include "tests/common/ToneWav.h"

namespace {

namespace fs = std::filesystem;

const fs::path kTop = fs::path(KS_TEST_DATA_DIR) / "../..";

struct Example {
  std::string file;  ///< The story file it stands for.
  std::string text;
  int line = 0;  ///< Where it starts in the document.
};

std::vector<Example> Examples() {
  const std::string doc = playtest::ReadFile(kTop / "docs/writing.md");
  const std::map<std::string, std::string> files = {
      {"scenario", "scn1.txt"}, {"labels", "GStrings.txt"}, {"menu", "KPW_menu.txt"}};
  std::vector<Example> out;
  const std::regex block("```(scenario|labels|menu)\n([^`]*)```");
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), block); it != std::sregex_iterator();
       ++it) {
    const auto at = doc.begin() + it->position();
    out.push_back(
        {files.at((*it)[1]), (*it)[2], 1 + static_cast<int>(std::count(doc.begin(), at, '\n'))});
  }
  return out;
}

// The text of the last dialogue line of a scenario, without its bracket tokens.
std::string LastDialogue(const std::string& scenario) {
  std::string last;
  std::istringstream lines(scenario);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("4\t")) last = line.substr(line.find('\t', 2) + 1);
  return std::regex_replace(last, std::regex(R"(\[[^\]]*\])"), "");
}

TEST(WritingGuide, EveryExampleLintsCleanAndPlaysToItsEnd) {
  const std::vector<Example> examples = Examples();
  ASSERT_GE(examples.size(), 10u);
  const std::string tool = std::string(KS_BIN_DIR) + "/kamishibai-tool ";
  for (const Example& e : examples) {
    SCOPED_TRACE("docs/writing.md:" + std::to_string(e.line));
    playtest::TempFolder work, data;
    const fs::path story = work.path / "story";
    fs::copy(kTop / "story/starter", story, fs::copy_options::recursive);
    work.put("story/" + e.file, e.text);
    // The sounds an example names, as short tones.
    const std::regex sound(R"(\[60 (?:music|sound|voice) ([^ \]]+))");
    for (auto it = std::sregex_iterator(e.text.begin(), e.text.end(), sound);
         it != std::sregex_iterator(); ++it)
      work.put("story/lumoxSnd/" + (*it)[1].str() + ".wav", kstest::ToneWav(440, 0.2));
    const std::string lintOut = (work.path / "lint.txt").string();
    EXPECT_EQ(std::system((tool + "lint " + story.string() + " >" + lintOut).c_str()), 0);
    const std::string findings = playtest::ReadFile(lintOut);
    EXPECT_EQ(findings.find(": warning:"), std::string::npos) << findings;
    EXPECT_EQ(findings.find(": error:"), std::string::npos) << findings;

    const playtest::Playback run =
        playtest::Play("--story " + story.string() + " --autoplay=1", data.path);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(playtest::Events(run, "log").empty()) << run.errors;
    const auto lines = playtest::Events(run, "line");
    ASSERT_FALSE(lines.empty()) << run.errors;
    if (e.file == "scn1.txt") {
      EXPECT_TRUE(lines.back()["text"].get<std::string>().ends_with(LastDialogue(e.text)))
          << lines.back().dump();
    }
  }
}

}  // namespace
