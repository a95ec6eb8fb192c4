/*
 * Implements the scene tree: visibility, sibling order, lookup by name, and layout derived from
 * parent rects. Each object points up to its parent and owns its children, so visibility and size
 * are worked out on demand by walking upwards, while searches walk down. Computed sizes are not
 * stored, so a change to a parent's rect shows in the next query. Sibling lists, reparenting and
 * disabling go through the World, which also supplies the canvas size.
 */
#include "platform/Scene.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/World.h"

namespace plat {

void Button::click() const {
  // A handler may add listeners or clear the list; run the ones present when the click came.
  const auto handlers = onClick;
  // Empty handlers are skipped, because calling an empty std::function throws.
  for (const auto& handler : handlers)
    if (handler) handler();
}

// click() itself checks neither state nor visibility, so both are checked here; a null object is
// accepted.
bool pressShownButton(const SceneObject* object) {
  const Button* button = object ? object->button() : nullptr;
  if (!button || !button->interactable || !object->activeInHierarchy()) return false;
  button->click();
  return true;
}

World& Behaviour::world() const { return owner_->world(); }

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::setName(std::string name) {
  name_ = std::move(name);
  world_->structureChanged();
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void SceneObject::setActive(bool active) {
  if (active == active_) return;
  if (active && destroyed_) return;  // A destroyed object stays hidden until it is freed.
  // Runs before the flag changes, while the object still counts as shown. Under a hidden parent it
  // is skipped, since the object was not shown anyway.
  if (!active && activeInHierarchy()) World::disableShownOf(*this);
  active_ = active;
}

void SceneObject::setParent(SceneObject* parent) { world_->reparent(*this, parent); }

int SceneObject::siblingIndex() const {
  const auto& list = world_->siblingsOf(*this);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void SceneObject::setSiblingIndex(int index) {
  auto& list = world_->siblingsOf(*this);
  const int from = siblingIndex();
  const int last = static_cast<int>(list.size()) - 1;
  const int to = std::clamp(index, 0, last);
  if (from < 0 || from == to) return;
  auto first = list.begin();
  // Shifts the siblings in between by one and keeps their order: in A B C D, moving 0 to 2 gives B
  // C A D, and moving 3 to 1 gives A D B C. The owning pointers move, not the objects, so
  // addresses stay valid.
  if (from < to) std::rotate(first + from, first + from + 1, first + to + 1);
  else std::rotate(first + to, first + from, first + from + 1);
}

void SceneObject::setAsLastSibling() {
  // One past the last index, which setSiblingIndex clamps to the last place.
  setSiblingIndex(static_cast<int>(world_->siblingsOf(*this).size()));
}

// Resolves one name per level. The first live match at a level is final: if the first "Panel" has
// no "Title", a second "Panel" is not tried.
SceneObject* SceneObject::findChild(std::string_view path) const {
  const SceneObject* at = this;
  while (at) {
    const auto slash = path.find('/');
    const auto name = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto& child : at->children_) {
      if (!child->destroyed_ && child->name_ == name) {
        next = child.get();
        break;
      }
    }
    if (slash == std::string_view::npos) return const_cast<SceneObject*>(next);
    at = next;
    path.remove_prefix(slash + 1);
  }
  return nullptr;
}

SceneObject* SceneObject::findInSubtree(std::string_view name) {
  // Drops the whole subtree, whether or not its children are marked themselves.
  if (destroyed_) return nullptr;
  if (name_ == name) return this;
  for (auto& child : children_)
    if (auto* found = child->findInSubtree(name)) return found;
  return nullptr;
}

Text* SceneObject::firstTextInChildren() {
  if (text_) return text_.get();
  for (auto& child : children_)
    if (auto* t = child->firstTextInChildren()) return t;
  return nullptr;
}

bool SceneObject::contains(const SceneObject& other) const {
  for (const SceneObject* o = &other; o; o = o->parent_)
    if (o == this) return true;
  return false;
}

// Recurses up to the root. With anchors 0 and 1 in a parent 768 wide, a sizeDelta.x of -20 gives
// 748.
Vec2 SceneObject::rectSize() const {
  if (!parent_) return scaler_ ? world_->canvasSize() : rect.sizeDelta;
  const Vec2 outer = parent_->rectSize();
  return {(rect.anchorMax.x - rect.anchorMin.x) * outer.x + rect.sizeDelta.x,
          (rect.anchorMax.y - rect.anchorMin.y) * outer.y + rect.sizeDelta.y};
}

namespace {

// Where the anchors put the pivot before `anchoredPosition`, relative to the parent's pivot.
Vec2 anchorReference(const SceneObject& object) {
  const SceneObject* parent = object.parent();
  if (!parent) return {};
  const RectTransform& r = object.rect;
  const Vec2 outer = parent->rectSize();
  const Vec2 pp = parent->rect.pivot;
  // The pivot's place within the anchor span: anchors 0 and 1 with pivot 0.25 give 0.25. Under a
  // parent 768 wide with pivot 0.5, the reference is (0.25 - 0.5) * 768 = -192.
  const float ax = r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x;
  const float ay = r.anchorMin.y + (r.anchorMax.y - r.anchorMin.y) * r.pivot.y;
  return {(ax - pp.x) * outer.x, (ay - pp.y) * outer.y};
}

}  // namespace

Vec3 SceneObject::localPosition() const {
  const Vec2 ref = anchorReference(*this);
  return {ref.x + rect.anchoredPosition.x, ref.y + rect.anchoredPosition.y, rect.z};
}

// The inverse of localPosition(), using the parent's present size. With both anchors at the left
// edge of that same parent the reference is -384, so x = 0 is stored as 384.
void SceneObject::setLocalPosition(Vec3 position) {
  const Vec2 ref = anchorReference(*this);
  rect.anchoredPosition = {position.x - ref.x, position.y - ref.y};
  rect.z = position.z;
}

namespace {

// A repeated call returns the existing component with its settings kept, so an object has at most
// one of each kind.
template <class T>
T& ensure(std::unique_ptr<T>& slot) {
  if (!slot) slot = std::make_unique<T>();
  return *slot;
}

}  // namespace

Image& SceneObject::addImage() { return ensure(image_); }
Text& SceneObject::addText() { return ensure(text_); }
SpriteRenderer& SceneObject::addSprite() { return ensure(sprite_); }
Button& SceneObject::addButton() { return ensure(button_); }
PointerHandlers& SceneObject::addPointerHandlers() { return ensure(pointer_); }
Animator& SceneObject::addAnimator() { return ensure(animator_); }
LegacyAnimation& SceneObject::addLegacyAnimation() { return ensure(legacy_); }
ParticleSystem& SceneObject::addParticles() { return ensure(particles_); }
CanvasScaler& SceneObject::addCanvasScaler() { return ensure(scaler_); }

Behaviour& SceneObject::addBehaviour(std::unique_ptr<Behaviour> behaviour) {
  // owner() and world() dereference this pointer, so they work only once the behaviour is
  // attached.
  behaviour->owner_ = this;
  behaviours_.push_back(std::move(behaviour));
  // The reference survives growth of the vector, which holds pointers to the behaviours.
  return *behaviours_.back();
}

}  // namespace plat
