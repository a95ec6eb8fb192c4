#pragma once
// The real game scene, loaded headless from the built-in layout, with the stage command engine's
// test driver in place of the scene driver (no controller, no scenario): stage commands are
// queued and played one tick at a time, and time is advanced for the tweens and animators they
// start. A fresh system data store lives in memory.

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
#include "stage/AnimEngine.h"
#include "tests/stage/StageDriver.h"
#include "tests/stage/StageScene.h"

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

class GameStage : public StageParts {
 public:
  explicit GameStage(const std::string& scene = "Game") {
    resources.mount(KS_TEST_DATA_DIR "/../../assets");
    Save::Create(*store);
    // Only the driver's place is taken; the layout's other scripts are not needed here.
    world.scripts().add("Common", [game = scene != "Title"](const std::string&) {
      return std::make_unique<StageDriver>(game);
    });
    input.screenWidth = 768;
    input.screenHeight = 1148;
    loaded = world.loadSceneNow(scene);
    Advance(0);
    errorsAtStart_ = plat::loggedErrorCount();
  }

  /// Queues `command` and plays it: one frame of one stage tick.
  void Play(const std::string& command) {
    anim().Add(command);
    Advance(AnimEngine::IntervalSec);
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
  StageDriver& driver() const { return *Obj("Main Camera").behaviour<StageDriver>(); }
  AnimEngine& anim() const { return driver().anim; }
  FakePorts& ports() const { return driver().ports; }
  plat::Tweens& tweens() { return world.tweens(); }
  SvUnit& sv() const { return Save::Instance().sv; }
  BgInfo& bg() const { return Save::Instance().sv.Bg; }
  /// The state the object's animator played last.
  std::string State(const std::string& name) const { return Obj(name).animator()->state; }
  /// Errors logged since the scene started.
  int Errors() const { return plat::loggedErrorCount() - errorsAtStart_; }

  plat::InputSnapshot input;
  bool loaded = false;

 private:
  int errorsAtStart_ = 0;
};
