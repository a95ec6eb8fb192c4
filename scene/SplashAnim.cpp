/*
 * Creates the stores at start, then times the move to the title by adding up frame lengths.
 */
#include "scene/SplashAnim.h"

#include "content/PersistAsset.h"
#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/World.h"

Save& CreateSave(plat::World& world) {
  const plat::Resources& resources = world.resources();
  // The lambda holds the resources by reference, so it must not be called after the world is gone.
  return Save::Create(*world.store(), [&resources](const std::string& name) {
    return resources.load(name, plat::ResourceKind::Text);
  });
}

void SplashAnim::start() {
  deltaTime = 0;
  if (world().store()) CreateSave(world());
  else plat::logError("SplashAnim: the world has no key-value store");
  PersistAsset::instance(world());
}

void SplashAnim::update(float dt) {
  if (TitleRequested) return;
  deltaTime += dt;
  // Both steps may run in one frame: a first frame of 4 s takes the manager and requests the
  // title.
  if (!Bundle && deltaTime > BundleAt) Bundle = &PersistAsset::instance(world());
  if (Bundle && deltaTime >= TitleAt) {
    world().loadScene("Title");
    Bundle = nullptr;
    TitleRequested = true;
  }
}
