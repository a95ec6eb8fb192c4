#pragma once
// A world over the built-in resources, with a key-value store in memory and the game's script
// components registered: the scenes of assets/ load into it as the player loads them, with the
// test story's label table and menu file.

#include <memory>

#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "scene/Scripts.h"
#include "tests/platform/TestWorld.h"

struct AssetWorld {
  AssetWorld() {
    resources.mount(KS_ASSETS_DIR);
    kstest::PutStoryFile(resources, KS_TEST_DATA_DIR "/story/GStrings.txt", "Common/GStrings.txt");
    kstest::PutStoryFile(resources, KS_TEST_DATA_DIR "/story/KPW_menu.txt",
                         "lumoxImg/scn_jp/KPW_menu.txt");
    world.setStore(store.get());
    RegisterGameScripts(world.scripts());
  }
  plat::SceneObject& Obj(const char* name) const { return *world.find(name); }

  std::unique_ptr<plat::KeyValueStore> store = plat::KeyValueStore::inMemory();
  plat::Resources resources;
  plat::World world{resources};
  plat::InputSnapshot input;
};
