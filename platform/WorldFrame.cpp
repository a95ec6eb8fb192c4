// One frame of the world, in the fixed order the header gives.
#include <algorithm>

#include "platform/Animation.h"
#include "platform/HttpClient.h"
#include "platform/Sound.h"
#include "platform/Tween.h"
#include "platform/World.h"

namespace plat {

void World::collectShown(SceneObject& object) {
  if (!object.active_) return;
  if (object.animator_ || object.legacy_) animatedList_.push_back(&object);
  for (auto& b : object.behaviours_)
    if (b->enabled) frameList_.push_back(b.get());
  for (auto& child : object.children_) collectShown(*child);
}

void World::updateBehaviours(float dt) {
  // The list is fixed before any callback runs: objects made during the frame start next frame,
  // and callbacks may reparent or create objects without disturbing the walk.
  frameList_.clear();
  animatedList_.clear();
  for (auto& root : roots_) collectShown(*root);
  for (auto& root : persistent_) collectShown(*root);
  auto runnable = [](const Behaviour* b) { return b->enabled && b->owner_->activeInHierarchy(); };
  for (std::size_t i = 0; i < frameList_.size(); ++i) {
    Behaviour* b = frameList_[i];
    if (!b->started_ && runnable(b)) {
      b->started_ = true;
      b->start();
    }
  }
  for (std::size_t i = 0; i < frameList_.size(); ++i) {
    Behaviour* b = frameList_[i];
    if (b->started_ && runnable(b)) b->update(dt);
  }
}

void World::freeDestroyed(std::vector<std::unique_ptr<SceneObject>>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    SceneObject& o = *list[i];
    if (o.destroyed_) bury(o);
    else freeDestroyed(o.children_);
  }
  std::erase_if(list, [](const auto& o) { return o->destroyed_; });
  structureChanged();
}

void World::notifyScreenResize() {
  auto notify = [](auto& self, SceneObject& o) -> void {
    if (!o.active_) return;
    for (auto& b : o.behaviours_)
      if (b->enabled && b->started_) b->onScreenResize();
    for (auto& child : o.children_) self(self, *child);
  };
  for (auto& root : roots_) notify(notify, *root);
  for (auto& root : persistent_) notify(notify, *root);
}

void World::runFrame(float dt, const InputSnapshot& input) {
  ++frame_;
  inFrame_ = true;
  const bool resized =
      input.screenWidth != input_.screenWidth || input.screenHeight != input_.screenHeight;
  input_ = input;
  // The canvas follows the new shape before a press of this frame is mapped onto it.
  if (resized) notifyScreenResize();
  dispatchUiEvents();
  updateBehaviours(dt);
  routines_.advance(dt);
  tweens_->advance(dt);
  animations_->advance(animatedList_, dt);
  for (auto& poll : pollers_) poll();
  if (input.muteKeyDown) sound_->toggleMute();
  sound_->poll(dt);
  if (destroyedPending_ > 0) {
    destroyedPending_ = 0;
    freeDestroyed(roots_);
    freeDestroyed(persistent_);
  }
  inFrame_ = false;
  if (!pendingScene_.empty()) {
    const std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    loadSceneNow(name);
  }
  if (frameObserver_) frameObserver_();
}

bool World::idle() const {
  if (!pendingScene_.empty() || routines_.running() > 0 || tweens_->running() > 0) return false;
  if (http_ && http_->running() > 0) return false;
  // A behaviour that has not started yet (a scene just loaded) has all its work ahead of it.
  auto quiet = [](auto& self, const SceneObject& o) -> bool {
    if (Animations::busy(o)) return false;
    for (auto& b : o.behaviours_)
      if (!b->idle() || (b->enabled && !b->started_ && o.activeInHierarchy())) return false;
    for (auto& child : o.children_)
      if (!self(self, *child)) return false;
    return true;
  };
  for (auto& root : roots_)
    if (!quiet(quiet, *root)) return false;
  for (auto& root : persistent_)
    if (!quiet(quiet, *root)) return false;
  return true;
}

}  // namespace plat
