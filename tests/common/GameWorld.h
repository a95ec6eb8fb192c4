#pragma once
// The test kit's game world: a game context over an empty resource search path with a key-value
// store in memory, the HTTP client polled every frame and the game's script components; the
// test mounts what it plays and may replace the store before anything reads it. One at a time,
// as the context is.

#include <memory>

#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "scene/GameContext.h"

namespace kstest {

struct GameWorld {
  GameWorld() : world(Build(context)) {}
  explicit GameWorld(GameSettings settings) : context(std::move(settings)), world(Build(context)) {}

  /// One frame of `dt` seconds with the current input.
  void frame(float dt = 0.02f) { world.runFrame(dt, input); }

  GameContext context;
  plat::Resources& resources = context.resources;
  std::unique_ptr<plat::KeyValueStore>& store = context.store;
  plat::HttpClient& http = context.http;
  plat::World& world;
  plat::InputSnapshot input;

 private:
  static plat::World& Build(GameContext& context) {
    context.store = plat::KeyValueStore::inMemory();
    return context.BuildWorld();
  }
};

}  // namespace kstest
