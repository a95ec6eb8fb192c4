// The built-in title and game scenes carry every object the driver, the controllers and the
// stage command engine bind by name.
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

namespace {

TEST(BuiltInScenes, BindEveryObjectByName) {
  for (const char* scene : {"Title", "Game"}) {
    auto store = plat::KeyValueStore::inMemory();
    plat::Resources resources;
    resources.mount(KS_ASSETS_DIR);
    Save::Create(*store);
    Save::Instance().ExecScn = -1;
    std::vector<std::string> bindingErrors;
    plat::setLogObserver([&](plat::LogLevel level, std::string_view message) {
      for (const char* who : {"Common:", "GameMain:", "AnimEngine:", "Vpos:", "MenuBox:"})
        if (level == plat::LogLevel::Error && message.starts_with(who))
          bindingErrors.emplace_back(message);
    });
    {
      plat::World world(resources);
      RegisterGameScripts(world.scripts());
      ASSERT_TRUE(world.loadSceneNow(scene)) << scene;
      world.runFrame(0, {});
      plat::SceneObject* camera = world.find("Main Camera");
      ASSERT_NE(camera, nullptr) << scene;
      EXPECT_NE(camera->behaviour<Common>(), nullptr) << scene;
    }
    plat::setLogObserver(nullptr);
    EXPECT_EQ(bindingErrors, std::vector<std::string>{}) << scene;
  }
}

}  // namespace
