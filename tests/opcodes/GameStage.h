#pragma once
// The real game scene, loaded headless from the built-in layout, with no scenario running: stage
// commands are queued and played one tick at a time, and time is advanced for the tweens and
// animators they start. A fresh system data store lives in memory.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "scene/Common.h"
#include "scene/GameMain.h"
#include "scene/Scripts.h"
#include "stage/AnimEngine.h"

namespace plat {
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vec3& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace plat

/// Whether two points agree to a hundredth of a canvas unit (tweens end on float sums).
inline bool Near(plat::Vec2 a, plat::Vec2 b) {
  return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f;
}

class GameStage {
 public:
  explicit GameStage(const std::string& scene = "Game") {
    resources.mount(KS_TEST_DATA_DIR "/../../assets");
    // A hand-over value naming no part and no slot: the controller starts no scenario, so the
    // stage stands as the layout built it whatever story the built-in resources hold.
    Save::Create(*store).ExecScn = 99;
    RegisterGameScripts(world.scripts());
    input.screenWidth = 768;
    input.screenHeight = 1148;
    loaded = world.loadSceneNow(scene);
    Advance(0);
    errorsAtStart_ = plat::loggedErrorCount();
  }

  /// Queues `command` and plays it: one frame of one stage tick.
  void Play(const std::string& command) {
    anim().Add(command);
    Advance(Common::IntervalSec);
  }
  /// One frame of `seconds`: tweens and animators move on by that much.
  void Advance(float seconds) { world.runFrame(seconds, input); }

  plat::SceneObject& Obj(const std::string& name) const {
    plat::SceneObject* object = world.find(name);
    if (!object) throw std::runtime_error("the layout has no object " + name);
    return *object;
  }
  plat::SceneObject& Face(int k) const { return Obj("Face" + std::to_string(k)); }
  plat::RectTransform& Rect(const std::string& name) const { return Obj(name).rect; }
  Common& common() const { return *Obj("Main Camera").behaviour<Common>(); }
  AnimEngine& anim() const { return *common().Anim; }
  plat::Tweens& tweens() { return world.tweens(); }
  SvUnit& sv() const { return Save::Instance().sv; }
  BgInfo& bg() const { return Save::Instance().sv.Bg; }
  /// The state the object's animator played last.
  std::string State(const std::string& name) const { return Obj(name).animator()->state; }
  /// Errors logged since the scene started.
  int Errors() const { return plat::loggedErrorCount() - errorsAtStart_; }

  // The store outlives the world: the game scene's driver saves into it when the world ends.
  std::unique_ptr<plat::KeyValueStore> store = plat::KeyValueStore::inMemory();
  plat::InputSnapshot input;
  plat::Resources resources;
  plat::World world{resources};
  bool loaded = false;

 private:
  int errorsAtStart_ = 0;
};
