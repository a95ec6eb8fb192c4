#pragma once
// What the download benchmarks share: the test kit's game world with the content bundle manager,
// reading the server list of `base`.

#include <chrono>
#include <string>
#include <thread>

#include "content/PersistAsset.h"
#include "tests/common/GameWorld.h"

struct DownloadWorld : kstest::GameWorld {
  DownloadWorld(const std::string& base, const std::string& data)
      : GameWorld({.serverUrl = base, .dataPath = data}) {}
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
};
