#pragma once
// The game context: the one object a run is built from, in the player, the soak, the benchmarks
// and the tests. It owns the resources, the window or offscreen backend, the key-value store, the
// HTTP client, the world, the transcript and the main loop, and the process-wide instances: the
// system data (`Save`) and the character table (`GString`) live in its owners, so their
// `Instance()` answers from it; the content bundle manager (`PersistAsset`) lives on a surviving
// object of its world. Its settings (the server and web addresses, the data folders, the server
// list's limits) are what the layers read while it lives; it puts back what they were when it
// ends.
//
// Members end in the reverse order of their declaration: the loop and the transcript first, then
// the world (whose game scene stores the system data as it ends), the HTTP client (components may
// end their transfers as the world ends), the instances, the store and the resources last.
//
// One context at a time: building a second while one is live stops the process with a message,
// in every build, since the second would end the instances the first one's world still holds.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "persist/Save.h"
#include "platform/Backend.h"
#include "platform/HttpClient.h"
#include "platform/KeyValueStore.h"
#include "platform/MainLoop.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/Transcript.h"
#include "platform/World.h"
#include "scenario/GString.h"

/// What the layers read from the live context.
struct GameSettings {
  std::string serverUrl = plat::kDefaultServerUrl;  ///< The content server, ending with "/".
  std::string webUrl = plat::kDefaultWebUrl;        ///< The web pages the menu opens.
  std::string dataPath{};                           ///< The data folder downloaded bundles go into.
  std::string slotPicturesPath{};                   ///< The folder the slots' pictures go into.
  long listStallSeconds = 15;     ///< The server list request may go this long without a byte.
  long listDeadlineSeconds = 30;  ///< The whole server list request may take this long.
};

class GameContext {
 public:
  /// A context over the settings the layers hold now.
  GameContext();
  /// A context that hands `settings` to the layers.
  explicit GameContext(GameSettings settings);
  ~GameContext();
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  /// The live context (a programming error when there is none).
  static GameContext& Live();

  const GameSettings& settings() const { return settings_; }
  /// Replaces the settings; for the player, which reads them once the resources are mounted.
  void SetSettings(GameSettings settings);

  /// Builds the world over `resources` as mounted so far, with `store`, the HTTP client polled
  /// every frame and the game's script components; once.
  plat::World& BuildWorld();
  /// The world `BuildWorld` built (a programming error before).
  plat::World& world();
  /// The frame loop over the world and `backend`; once, after `BuildWorld`.
  plat::MainLoop& StartLoop(const plat::LoopOptions& options);
  /// The loop `StartLoop` started (a programming error before).
  plat::MainLoop& loop();

 private:
  /// Makes its context the live one, first of all members, and lets it go last, putting back
  /// the settings it found.
  struct LiveMark {
    explicit LiveMark(GameContext* context);
    ~LiveMark();
    GameSettings found;
  };
  LiveMark live_;
  GameSettings settings_;

 public:
  plat::Resources resources;
  std::unique_ptr<plat::Backend> backend;
  std::unique_ptr<plat::KeyValueStore> store;

 private:
  Save::Owner save_;
  GString::Owner labels_;

 public:
  plat::HttpClient http;

 private:
  std::optional<plat::World> world_;

 public:
  /// Written from the world's frames; ends before the world.
  std::unique_ptr<plat::Transcript> transcript;

 private:
  std::optional<plat::MainLoop> loop_;
};
