/*
 * Keeps the process-wide pointer to the live context and carries settings between the context's
 * own copy and the static fields of PersistAsset, MenuBox and Save. The mark is the first member
 * built, so it records those statics before a constructor applies new values, and it writes them
 * back once the other members are gone. BuildWorld comes before StartLoop, each once; any other
 * order ends in failInvariant.
 */
#include "scene/GameContext.h"

#include "content/PersistAsset.h"
#include "menu/MenuBox.h"
#include "platform/InstanceOwner.h"
#include "scene/Scripts.h"

namespace {

GameContext* liveContext = nullptr;

/// The settings the layers read now.
GameSettings Current() {
  return {.serverUrl = PersistAsset::WebAssetPath,
          .webUrl = MenuBox::WebUrl,
          .dataPath = PersistAsset::PersistentDataPath,
          .slotPicturesPath = Save::PicturesFolder,
          .listStallSeconds = PersistAsset::ListStallSeconds,
          .listDeadlineSeconds = PersistAsset::ListDeadlineSeconds};
}

/// Hands the settings to the layers that read them.
void Apply(const GameSettings& settings) {
  // Has to cover the same six fields as Current, or the end of a context would not put all of them
  // back.
  PersistAsset::WebAssetPath = settings.serverUrl;
  PersistAsset::PersistentDataPath = settings.dataPath;
  PersistAsset::ListStallSeconds = settings.listStallSeconds;
  PersistAsset::ListDeadlineSeconds = settings.listDeadlineSeconds;
  MenuBox::WebUrl = settings.webUrl;
  Save::PicturesFolder = settings.slotPicturesPath;
}

}  // namespace

GameContext::LiveMark::LiveMark(GameContext* context) {
  if (liveContext)
    plat::failInvariant(
        "a second game context while one is live: end the first before building another");
  liveContext = context;
  found = Current();
}

GameContext::LiveMark::~LiveMark() {
  liveContext = nullptr;
  Apply(found);
}

// live_ is declared before settings_, so its snapshot is ready to copy; the layers already hold
// these values and nothing is applied.
GameContext::GameContext() : live_(this), settings_(live_.found) {}

GameContext::GameContext(GameSettings settings) : live_(this), settings_(std::move(settings)) {
  Apply(settings_);
}

GameContext::~GameContext() = default;

void GameContext::SetSettings(GameSettings settings) {
  // The mark's snapshot is left alone, so the end still restores the values from before this
  // context.
  settings_ = std::move(settings);
  Apply(settings_);
}

GameContext& GameContext::Live() {
  if (!liveContext) plat::failInvariant("no live game context");
  return *liveContext;
}

plat::World& GameContext::BuildWorld() {
  if (world_) plat::failInvariant("GameContext::BuildWorld called twice");
  plat::World& world = world_.emplace(resources);
  world.setStore(store.get());
  world.setHttp(&http);
  // Holding `this` works because the context cannot be copied and the world, declared after
  // `http`, ends before it.
  world.addFramePoller([this] { http.poll(); });
  RegisterGameScripts(world.scripts());
  return world;
}

plat::World& GameContext::world() {
  if (!world_) plat::failInvariant("GameContext::world called before BuildWorld");
  return *world_;
}

plat::MainLoop& GameContext::StartLoop(const plat::LoopOptions& options) {
  if (loop_) plat::failInvariant("GameContext::StartLoop called twice");
  if (!backend) plat::failInvariant("GameContext::StartLoop called without a backend");
  return loop_.emplace(world(), *backend, options);
}

plat::MainLoop& GameContext::loop() {
  if (!loop_) plat::failInvariant("GameContext::loop called before StartLoop");
  return *loop_;
}
