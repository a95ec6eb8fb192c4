// The settings page's buttons step through their values; on the game scene the page plays its
// volumes at once and puts them back when it is left without OK.
#include <gtest/gtest.h>

#include <cstdlib>

#include "MenuScene.h"
#include "menu/SettingsDraft.h"
#include "platform/Settings.h"
#include "tests/platform/TestWorld.h"

namespace {

/// Keeping writes the settings file: into a folder of the test's own.
struct OwnConfigHome {
  kstest::TempFolder folder;
  std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  OwnConfigHome() { setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1); }
  ~OwnConfigHome() {
    if (saved.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  }
};

TEST(SettingsDraft, TheDelayGoesOnToTheNextLongerStepAndRoundAgain) {
  OwnConfigHome home;
  // From, then the delay after one step.
  const std::pair<int, int> cases[] = {
      {100, 500}, {500, 1000}, {1234, 1500}, {1500, 2500}, {4000, 500}, {60000, 500},
  };
  for (const auto& [from, to] : cases) {
    plat::Settings settings;
    settings.autoDelayMs = from;
    SettingsDraft draft;
    draft.Begin(settings);
    EXPECT_TRUE(draft.Step(kAutoDelayAction));
    plat::Settings kept = settings;
    draft.Keep(kept);
    EXPECT_EQ(kept.autoDelayMs, to) << from;
  }
}

TEST(SettingsDraft, EachVolumeGoesOnToTheNextStepAndRoundAlone) {
  OwnConfigHome home;
  // From, then the volume after one step: a hand-written value goes on to the next step.
  const std::pair<int, int> cases[] = {{0, 25}, {10, 25}, {25, 50}, {74, 75}, {99, 100}, {100, 0}};
  for (const int action : {kMusicVolumeAction, kSoundVolumeAction, kVoiceVolumeAction})
    for (const auto& [from, to] : cases) {
      plat::Settings settings;
      settings.volumes = {from, from, from, false};
      SettingsDraft draft;
      draft.Begin(settings);
      EXPECT_TRUE(draft.Step(action));
      plat::SoundVolumes expected = settings.volumes;
      (action == kMusicVolumeAction   ? expected.music
       : action == kSoundVolumeAction ? expected.sound
                                      : expected.voice) = to;
      EXPECT_EQ(draft.Volumes(), expected) << action << " from " << from;
    }
}

TEST(SettingsDraft, KeepWritesTheVolumesAndTheMuteThatChanged) {
  OwnConfigHome home;
  plat::Settings settings;
  settings.volumes = {100, 30, 100, false};
  SettingsDraft draft;
  draft.Begin(settings);
  for (int action : {kSoundVolumeAction, kVoiceVolumeAction, kVoiceVolumeAction, kMuteAction})
    draft.Step(action);
  EXPECT_FALSE(draft.Keep(settings));
  EXPECT_EQ(settings.volumes, (plat::SoundVolumes{100, 50, 25, true}));
  EXPECT_EQ(kstest::ReadFile(home.folder.path / "kamishibai" / "settings.conf"),
            "sound_volume = 50\nvoice_volume = 25\nmute = true\n");
}

TEST(SettingsDraft, OtherActionsAreNoSettings) {
  SettingsDraft draft;
  for (int action : {0, 9, 10, 39, 43, 46, 51, 140}) EXPECT_FALSE(draft.Step(action)) << action;
}

/// The game scene's settings page opened from its menu, over a settings file of the test's own,
/// with the player's settings put back afterwards.
struct VolumesOnThePage {
  OwnConfigHome home;
  plat::Settings before = plat::playerSettings();
  menutest::MenuScene s{"Game"};
  VolumesOnThePage() {
    plat::playerSettings().volumes = {50, 100, 100, false};
    s.world->sound().setVolumes(plat::playerSettings().volumes);
    s.Tap("@BtnMenu");
    s.Tap("設定");
  }
  ~VolumesOnThePage() { plat::playerSettings() = before; }
  const plat::SoundVolumes& Heard() const { return s.world->sound().volumes(); }
  std::string File() const {
    return kstest::ReadFile(home.folder.path / "kamishibai" / "settings.conf");
  }
};

TEST(SettingsVolumes, AStepIsHeardAtOnceAndLeavingWithoutOkPutsItBack) {
  // Every way off the page that is not OK: its cancel button, the close button, Escape and a
  // right click.
  const char* leaves[] = {R"({"tap":"やめる"})", R"({"tap":"@CloseBtn"})", R"({"key":"Escape"})",
                          R"({"tap":[5,5],"button":"right"})"};
  for (const char* leave : leaves) {
    VolumesOnThePage page;
    ASSERT_EQ(page.s.Page(), 15);
    page.s.Tap("音楽の音量");
    EXPECT_EQ(page.Heard(), (plat::SoundVolumes{75, 100, 100, false})) << leave;
    page.s.Tap("消音");
    page.s.Tap("効果音の音量");
    EXPECT_EQ(page.Heard(), (plat::SoundVolumes{75, 0, 100, true})) << leave;
    EXPECT_EQ(page.s.Menu()["texts"][5], "効果音の音量  <color=navy>0%</color>");
    page.s.Play(leave);
    EXPECT_EQ(page.s.Page(), -1) << leave;
    EXPECT_EQ(page.Heard(), (plat::SoundVolumes{50, 100, 100, false})) << leave;
    EXPECT_EQ(plat::playerSettings().volumes, page.Heard()) << leave;
    EXPECT_EQ(page.File(), "") << leave;
  }
}

TEST(SettingsVolumes, AVolumeStepStaysHeardWhileOtherSettingsStep) {
  VolumesOnThePage page;
  page.s.Tap("音楽の音量");
  for (const char* other : {"文字の速さ", "オートの待ち時間", "全画面"}) {
    page.s.Tap(other);
    EXPECT_EQ(page.Heard(), (plat::SoundVolumes{75, 100, 100, false})) << other;
  }
}

TEST(SettingsVolumes, OkKeepsWhatIsHeardAndWritesIt) {
  VolumesOnThePage page;
  page.s.Tap("声の音量");
  page.s.Tap("声の音量");
  page.s.Tap("音楽の音量");
  page.s.Tap("OK");
  EXPECT_EQ(page.s.Page(), -1);
  const plat::SoundVolumes kept{75, 100, 25, false};
  EXPECT_EQ(page.Heard(), kept);
  EXPECT_EQ(plat::playerSettings().volumes, kept);
  EXPECT_EQ(page.File(), "music_volume = 75\nvoice_volume = 25\n");
  // Opened again, the page starts from what was kept.
  page.s.Tap("@BtnMenu");
  page.s.Tap("設定");
  EXPECT_EQ(page.s.Menu()["texts"][4], "音楽の音量  <color=navy>75%</color>");
  EXPECT_EQ(page.Heard(), kept);
}

}  // namespace
