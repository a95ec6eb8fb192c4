// The game's script components attached from a layout by name.
#include <gtest/gtest.h>

#include "menu/MenuBox.h"
#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "scene/Common.h"
#include "scene/Scripts.h"
#include "tests/common/GameWorld.h"
#include "tests/common/LogCapture.h"
#include "tests/platform/TestWorld.h"

namespace {

// Loads the real title layout and runs one frame, then checks what the scripts attached by name
// have wired up between themselves.
TEST(GameScripts, ALayoutAttachesTheDriverAndTheMenuPanel) {
  kstest::GameWorld w;
  plat::World& world = w.world;
  w.resources.mount(KS_TEST_DATA_DIR "/stage");
  w.resources.mount(KS_ASSETS_DIR);  // the menu templates
  kstest::PutStoryFile(w.resources, KS_TEST_DATA_DIR "/story/KPW_menu.txt",
                       "lumoxImg/scn_jp/KPW_menu.txt");
  // The save singleton has to be created before any code asks for Save::Instance(), which aborts
  // without one.
  Save::Create(*w.store);
  // The error count is cumulative, so the test compares against this baseline rather than zero.
  const int errors = plat::loggedErrorCount();
  ASSERT_TRUE(world.loadSceneNow("StageTitle"));
  // The panel hides itself at start, so the checks below need this frame to have run.
  world.runFrame(0.023f, {});
  Common* driver = world.find("Main Camera")->behaviour<Common>();
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->SceneNum, 0);
  EXPECT_NE(driver->TitleScript, nullptr);
  EXPECT_EQ(driver->MenuBox, world.find("MenuPanel")->behaviour<MenuBox>());
  EXPECT_FALSE(world.find("MenuPanel")->activeSelf()) << "the panel hides itself at start";
  EXPECT_FALSE(world.find("BtnMenu")->activeSelf());
  EXPECT_EQ(plat::loggedErrorCount(), errors);
}

TEST(GameScripts, SceneNumMustBeAnInteger) {
  plat::ScriptRegistry registry;
  RegisterGameScripts(registry);
  const auto& make = *registry.find("Common");
  // An absent SceneNum is accepted and reads as 0; only a present but unusable value is refused.
  for (auto [json, sceneNum] : {std::pair{"{}", 0}, {R"({"SceneNum":1})", 1}}) {
    auto made = make(json);
    auto* driver = dynamic_cast<Common*>(made.get());
    ASSERT_NE(driver, nullptr) << json;
    EXPECT_EQ(driver->SceneNum, sceneNum) << json;
  }
  // In turn: a string, a fraction, a negative number, and a value beyond a 32-bit int.
  for (const char* bad : {R"({"SceneNum":"1"})", R"({"SceneNum":1.5})", R"({"SceneNum":-1})",
                          R"({"SceneNum":99999999999})"}) {
    // A fresh capture per value proves that each one logs exactly one error.
    LogCapture log;
    EXPECT_EQ(make(bad), nullptr) << bad;
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Common: the property \"SceneNum\" must be a "
                                                     "scene number (0 or 1)"})
        << bad;
  }
}

}  // namespace
