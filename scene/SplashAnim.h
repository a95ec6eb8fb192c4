#pragma once
// SplashAnim: the one component of the first scene, "Splash".
//
// When it starts it creates the system data store (which reads every stored record and switches
// the diagnostic log off) and the content bundle manager (which reads only its stored list: no
// request goes to the content server). Its timeline takes the manager in the first frame past
// 1.5 s and requests "Title" in the first frame at 3 s or later, once; a single long frame cannot
// skip either step. Busy until "Title" is requested. Main thread only.

#include "platform/Scene.h"

class PersistAsset;
class Save;

namespace plat {
class World;
}

/// Creates the system data store over the world's key-value store, its read-line flags reading
/// the line-number files from the world's resources (the splash, or a run that skips it).
Save& CreateSave(plat::World& world);

class SplashAnim : public plat::Behaviour {
 public:
  static constexpr float BundleAt = 1.5f;
  static constexpr float TitleAt = 3.0f;

  void start() override;
  void update(float dt) override;
  bool idle() const override { return TitleRequested; }

  float deltaTime = 0;
  /// The content bundle manager once taken; emptied when "Title" is requested.
  PersistAsset* Bundle = nullptr;
  /// "Title" was requested: neither step runs again.
  bool TitleRequested = false;
};
