// Sound in the player: a story's sound commands are reported in the transcript at their lines,
// the same with SDL's disk audio driver as with no audio device at all; a missing sound is
// logged with its file and line and the game plays on to its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Player.h"
#include "tests/common/ToneWav.h"

namespace {

using playtest::Events;
using playtest::Play;
using playtest::Playback;
using playtest::TempFolder;

const char* const kScenario =
    "1\t1,Morning,room1\n"
    "4\tA\t[60 music dawn]One.\n"
    "4\tA\t[60 sound bell][60 voice hello]Two.\n"
    "4\tA\t[60 music dusk 0.5]Three.\n"
    "4\tA\t[60 sound nowhere]Four.[60 music]\n"
    "4\tA\tFive.\n"
    "9\t1\n";

/// What the run heard up to the return to the title (its music included), line by line: the
/// dialogue lines and, for the music and the voice, each start and stop; effects by their starts
/// (without a device one ends at once, with one when it has been heard).
std::vector<std::string> Heard(const Playback& run) {
  std::vector<std::string> heard;
  for (const auto& e : run.events) {
    const std::string ev = e.value("ev", "");
    if (ev == "scene" && e["name"] == "Title") break;
    if (ev == "line") heard.push_back("line " + e["text"].get<std::string>());
    if (ev != "sound" || (e["channel"] == "sound" && !e["on"])) continue;
    heard.push_back(e["channel"].get<std::string>() + " " + e["name"].get<std::string>() +
                    (e["on"] ? " on" : " off"));
  }
  return heard;
}

Playback PlayStory(const TempFolder& story, bool disk, const TempFolder& scratch) {
  if (disk) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", (scratch.path / "heard.raw").c_str(), 1);
  } else {
    // No driver that exists: as on a machine without a sound card.
    ::setenv("SDL_AUDIODRIVER", "none-here", 1);
  }
  TempFolder data;
  const Playback run =
      Play("--scene Game --exec-scn -1 --autoplay --log debug --story " + story.path.string(),
           data.path);
  ::unsetenv("SDL_AUDIODRIVER");
  return run;
}

TEST(SoundPlay, CommandsAreHeardAtTheirLinesWithOrWithoutADevice) {
  TempFolder story, scratch;
  story.put("scn1.txt", kScenario);
  story.put("lumoxSnd/dawn.wav", kstest::ToneWav(440, 0.5));
  story.put("lumoxSnd/dusk.wav", kstest::ToneWav(550, 0.5));
  story.put("lumoxSnd/bell.wav", kstest::ToneWav(1760, 0.2));
  story.put("lumoxSnd/hello.wav", kstest::ToneWav(660, 5));
  const std::vector<std::string> expected = {
      "music dawn on",   "line One.",     "sound bell on", "voice hello on", "line Two.",
      "voice hello off",  // the next line's tap
      "music dawn off",  "music dusk on", "line Three.",   "music dusk off", "line Four.",
      "line Five.",      "music title on"};  // the title's, from its layout
  for (const bool disk : {false, true}) {
    const Playback run = PlayStory(story, disk, scratch);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Heard(run), expected) << (disk ? "disk" : "no device");
    EXPECT_NE(run.errors.find("scn1.txt:5: error: stage command \"$60 sound nowhere\": no sound "
                              "\"lumoxSnd/nowhere\""),
              std::string::npos)
        << run.errors;
    // Without a device the run says so once, and only as a diagnostic.
    const std::string silent = "playing silently";
    const auto at = run.errors.find(silent);
    EXPECT_EQ(at != std::string::npos, !disk) << run.errors;
    if (at != std::string::npos) {
      EXPECT_EQ(run.errors.find(silent, at + 1), std::string::npos);
    }
  }
  EXPECT_GT(std::filesystem::file_size(scratch.path / "heard.raw"), 0u);
}

}  // namespace
