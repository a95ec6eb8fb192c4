// The built-in scenes carry every object the driver, the controllers, the stage command engine,
// the splash and the making viewer bind by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "scene/Common.h"
#include "scene/Scripts.h"
#include "tests/common/GameWorld.h"

namespace {

TEST(BuiltInScenes, BindEveryObjectByName) {
  for (const char* scene : {"Splash", "Title", "Game", "ShowMaking"}) {
    kstest::GameWorld w;
    w.resources.mount(KS_ASSETS_DIR);
    Save::Create(*w.store).ExecScn = -1;
    std::vector<std::string> bindingErrors;
    plat::setLogObserver([&](plat::LogLevel level, std::string_view message) {
      for (const char* who : {"Common:", "GameMain:", "AnimEngine:", "Vpos:", "MenuBox:",
                              "TitleScript:", "SplashAnim:", "scenes/"})
        if (level == plat::LogLevel::Error && message.starts_with(who))
          bindingErrors.emplace_back(message);
    });
    ASSERT_TRUE(w.world.loadSceneNow(scene)) << scene;
    w.world.runFrame(0, {});
    // The splash and the viewer run from a component of their own, without the driver.
    const bool driven = std::string_view(scene) == "Title" || std::string_view(scene) == "Game";
    plat::SceneObject* camera = w.world.find("Main Camera");
    EXPECT_EQ(camera && camera->behaviour<Common>(), driven) << scene;
    plat::setLogObserver(nullptr);
    EXPECT_EQ(bindingErrors, std::vector<std::string>{}) << scene;
  }
}

}  // namespace
