#pragma once
// A world over the built-in resources, with a key-value store in memory and the game's script
// components registered: the scenes of assets/ load into it as the player loads them.

#include <memory>

#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "scene/Scripts.h"

struct AssetWorld {
  AssetWorld() {
    resources.mount(KS_ASSETS_DIR);
    world.setStore(store.get());
    RegisterGameScripts(world.scripts());
  }
  plat::SceneObject& Obj(const char* name) const { return *world.find(name); }

  std::unique_ptr<plat::KeyValueStore> store = plat::KeyValueStore::inMemory();
  plat::Resources resources;
  plat::World world{resources};
  plat::InputSnapshot input;
};
