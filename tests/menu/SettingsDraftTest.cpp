// The settings page's buttons step through their values.
#include <gtest/gtest.h>

#include <cstdlib>

#include "menu/SettingsDraft.h"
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

TEST(SettingsDraft, OtherActionsAreNoSettings) {
  SettingsDraft draft;
  for (int action : {0, 9, 10, 39, 43, 140}) EXPECT_FALSE(draft.Step(action)) << action;
}

}  // namespace
