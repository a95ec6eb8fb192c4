/*
 * Keeps the tree of scene objects, in which an object is owned by one list: its parent's children,
 * the scene roots or the persistent roots. Removal has two stages: destroy hides and flags an
 * object at once, and the end of the frame buries it and drops it from its list. Unloading a scene
 * goes straight to the second stage after a pass of onDisable calls. Edits to the tree call
 * structureChanged, since the canvas lookup caches a raw pointer into it.
 */
#include "platform/World.h"

#include <algorithm>

#include "platform/Animation.h"
#include "platform/Log.h"
#include "platform/Sound.h"
#include "platform/Tween.h"

namespace plat {

void ScriptRegistry::add(std::string name, Factory factory) {
  factories_[std::move(name)] = std::move(factory);
}

// The map's transparent comparison looks the name up without building a string. The pointer stays
// valid as other names are added, but adding the same name again replaces the factory behind it.
const ScriptRegistry::Factory* ScriptRegistry::find(std::string_view name) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? nullptr : &it->second;
}

World::World(Resources& resources)
    : resources_(resources),
      tweens_(std::make_unique<Tweens>()),
      animations_(std::make_unique<Animations>(resources)),
      sound_(std::make_unique<Sound>(resources)) {}

World::~World() {
  // Components see the game end: hidden first, then destroyed, while the world is still whole.
  unloadScene();
  for (std::size_t i = 0; i < persistent_.size(); ++i) disableShownOf(*persistent_[i]);
  for (std::size_t i = 0; i < persistent_.size(); ++i) bury(*persistent_[i]);
  persistent_.clear();
}

void World::dontDestroyOnLoad(SceneObject& root) {
  if (root.parent()) {
    logWarning("dontDestroyOnLoad: \"" + root.name() +
               "\" is not a root object; it stays in the scene");
    return;
  }
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == &root; });
  if (it == roots_.end()) return;  // Already persistent.
  // The move leaves a null entry in the scene list, so the erase must follow before anything walks
  // the roots.
  persistent_.push_back(std::move(*it));
  roots_.erase(it);
  structureChanged();
}

namespace {

SceneObject* findIn(const std::vector<std::unique_ptr<SceneObject>>& list, std::string_view name) {
  for (auto& root : list)
    if (auto* found = root->findInSubtree(name)) return found;
  return nullptr;
}

}  // namespace

// Only the first object named by the head is tried: if that "Panel" has no "Title", a later
// "Panel" is not searched.
SceneObject* World::find(std::string_view name) const {
  // "Panel/Title" names an object and then a path below it.
  const auto slash = name.find('/');
  const auto head = name.substr(0, slash);
  SceneObject* found = findIn(roots_, head);
  if (!found) found = findIn(persistent_, head);
  if (!found || slash == std::string_view::npos) return found;
  return found->findChild(name.substr(slash + 1));
}

SceneObject& World::createObject(std::string name, SceneObject* parent) {
  structureChanged();
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& ref = *object;
  if (parent) {
    object->parent_ = parent;
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  return ref;
}

// Only the top object is flagged; its descendants are freed along with it. The pending count makes
// runFrame sweep the lists, and a second call changes nothing.
void World::destroy(SceneObject& object) {
  if (object.destroyed_) return;
  object.setActive(false);
  object.destroyed_ = true;
  ++destroyedPending_;
  structureChanged();
  retire(object);
}

std::vector<std::unique_ptr<SceneObject>>& World::siblingsOf(const SceneObject& object) {
  if (object.parent_) return object.parent_->children_;
  for (auto& p : persistent_)
    if (p.get() == &object) return persistent_;
  return roots_;
}

// A null parent makes the object a scene root, even if it was persistent before, so it then goes
// with the scene.
void World::reparent(SceneObject& object, SceneObject* parent) {
  if (parent == object.parent_ && parent) {
    object.setAsLastSibling();
    return;
  }
  if (parent && object.contains(*parent)) {
    logError("setParent: \"" + object.name() + "\" cannot go under its own subtree");
    return;
  }
  structureChanged();
  auto& from = siblingsOf(object);
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == &object; });
  std::unique_ptr<SceneObject> owned = std::move(*it);
  from.erase(it);
  object.parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(std::move(owned));
}

// Runs at destroy and again at burial, which catches routines or tweens started on the object in
// between.
void World::retire(SceneObject& root) {
  routines_.endOwnedBy(root);
  tweens_->endOwnedBy(root);
  if (events_.selected_ == &root) events_.selected_ = nullptr;
  if (events_.pressed_ == &root) events_.pressed_ = nullptr;
  for (auto& child : root.children_) retire(*child);
}

// Callbacks may add children or behaviours: walk by index so the lists may grow meanwhile.
void World::bury(SceneObject& root) {
  retire(root);
  for (std::size_t i = 0; i < root.behaviours_.size(); ++i) root.behaviours_[i]->onDestroy();
  for (std::size_t i = 0; i < root.children_.size(); ++i) bury(*root.children_[i]);
}

void World::disableShownOf(SceneObject& root) {
  if (!root.activeSelf()) return;
  for (std::size_t i = 0; i < root.behaviours_.size(); ++i)
    if (root.behaviours_[i]->enabled) root.behaviours_[i]->onDisable();
  for (std::size_t i = 0; i < root.children_.size(); ++i) disableShownOf(*root.children_[i]);
}

// Two full passes, so no onDestroy runs before the whole scene has been disabled, and no object is
// freed until both are done.
void World::unloadScene() {
  for (std::size_t i = 0; i < roots_.size(); ++i) disableShownOf(*roots_[i]);
  for (std::size_t i = 0; i < roots_.size(); ++i) bury(*roots_[i]);
  roots_.clear();
  structureChanged();
}

void World::setFocus(bool focused) {
  auto notify = [&](auto& self, SceneObject& o) -> void {
    if (!o.activeSelf()) return;
    for (auto& b : o.behaviours_)
      if (b->enabled) b->onFocus(focused);
    for (auto& child : o.children_) self(self, *child);
  };
  for (auto& root : roots_) notify(notify, *root);
  for (auto& root : persistent_) notify(notify, *root);
  sound_->setFocus(focused);
}

void World::releaseUnusedAssets() {
  // A use count of 1 means that only this cache still holds the template.
  std::erase_if(templates_, [](const auto& entry) { return entry.second.use_count() == 1; });
  animations_->releaseUnused();
}

}  // namespace plat
