// kamishibai-tool new: the starter story lints clean and plays through part one, choice included.
#include <gtest/gtest.h>

#include "Player.h"

namespace {

TEST(NewStory, LintsCleanAndPlaysPartOneThroughItsChoice) {
  playtest::TempFolder work, data;
  const std::string story = (work.path / "my-story").string();
  const std::string tool = std::string(KS_BIN_DIR) + "/kamishibai-tool ";
  ASSERT_EQ(std::system((tool + "new " + story + " >/dev/null").c_str()), 0);
  // The second run must fail and leave the first run's story usable, since the lint and the
  // playthrough below work on that same folder.
  EXPECT_NE(std::system((tool + "new " + story + " 2>/dev/null").c_str()), 0)
      << "a second new over the same folder must refuse";
  ASSERT_EQ(std::system((tool + "lint " + story + " >/dev/null").c_str()), 0);

  // Choice indices count from 0, so `--autoplay=1` takes the second label, "Stay in", at the
  // story's choice.
  const playtest::Playback run = playtest::Play("--story " + story + " --autoplay=1", data.path);
  EXPECT_EQ(run.status, 0) << run.errors;
  const auto lines = playtest::Events(run, "line");
  // Stops the test here when no line was shown, because `back()` on an empty vector is undefined.
  ASSERT_FALSE(lines.empty()) << run.errors;
  EXPECT_EQ(lines.back()["text"], "The end. Now write your own.");
  const auto choices = playtest::Events(run, "choices");
  ASSERT_EQ(choices.size(), 2u);  // The title's, then the story's.
  EXPECT_EQ(choices[1]["labels"], nlohmann::json({"Go outside", "Stay in"}));
  // The message after `<<` is evaluated only on failure, so `[0]` is never applied to an empty
  // list.
  EXPECT_TRUE(playtest::Events(run, "log").empty()) << playtest::Events(run, "log")[0].dump();
}

}  // namespace
