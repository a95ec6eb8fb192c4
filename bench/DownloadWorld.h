#pragma once
// What the download benchmarks share: a world with the content bundle manager over an in-memory
// store and an HTTP client polled every frame, reading the server list of `base`.

#include <chrono>
#include <string>
#include <thread>

#include "content/PersistAsset.h"
#include "platform/HttpClient.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "platform/World.h"

struct DownloadWorld {
  DownloadWorld(const std::string& base, const std::string& data) {
    PersistAsset::WebAssetPath = base;
    PersistAsset::PersistentDataPath = data;
    world.setStore(store.get());
    world.setHttp(&http);
    world.addFramePoller([this] { http.poll(); });
  }
  /// One frame of 1/60 s of game time, after `pause` of wall time.
  void frame(std::chrono::microseconds pause) {
    std::this_thread::sleep_for(pause);
    world.runFrame(1.0f / 60, input);
  }
  /// Reads and merges the server list, a frame every `pause`; false when it failed.
  bool readList(std::chrono::microseconds pause) {
    PersistAsset& pa = manager();
    bool listed = false;
    world.routines().start(world.createObject("Loading"),
                           pa.ReadBundleInfo([&] { listed = true; }));
    while (!listed && pa.state != PersistAsset::State::NetError) frame(pause);
    return listed;
  }
  PersistAsset& manager() { return PersistAsset::instance(world); }

  std::unique_ptr<plat::KeyValueStore> store = plat::KeyValueStore::inMemory();
  plat::HttpClient http;
  plat::Resources resources;
  plat::World world{resources};
  plat::InputSnapshot input;
};
