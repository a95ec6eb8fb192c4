// The UI event system step of a frame: presses, selection, pointer handlers and clicks.
#include "platform/World.h"

namespace plat {
namespace {

bool takesPresses(const SceneObject& o) {
  return (o.image() && o.image()->raycastTarget) || o.button() || o.pointer();
}

bool handlesPresses(const SceneObject& o) { return o.button() || o.pointer(); }

bool inside(const std::pair<Vec2, Vec2>& rect, Vec2 p) {
  return p.x >= rect.first.x && p.x <= rect.second.x && p.y >= rect.first.y && p.y <= rect.second.y;
}

}  // namespace

SceneObject* World::controlAt(Vec2 screen) const {
  const Vec2 point = screenToCanvas(screen);
  // Drawing order is depth first, parents before children: the last hit is the topmost.
  const SceneObject* top = nullptr;
  auto walk = [&](auto& self, const SceneObject& o) -> void {
    if (!o.activeSelf()) return;
    if (takesPresses(o) && inside(canvasRect(o), point)) top = &o;
    for (auto& child : o.children()) self(self, *child);
  };
  for (auto& root : roots_) walk(walk, *root);
  for (auto& root : persistent_) walk(walk, *root);
  while (top && !handlesPresses(*top)) top = top->parent();
  return const_cast<SceneObject*>(top);
}

void World::dispatchUiEvents() {
  const InputSnapshot& in = input_;
  events_.pressSelected_ = false;
  if (in.pointerDown) {
    SceneObject* control = controlAt(in.pointerPosition);
    events_.pressed_ = control;
    const bool selectable = control && control->button() && control->button()->interactable;
    events_.selected_ = selectable ? control : nullptr;
    events_.pressSelected_ = selectable;
    if (control && control->pointer() && control->pointer()->onDown)
      control->pointer()->onDown(in.pointerPosition);
  }
  if (in.pointerUp && events_.pressed_) {
    SceneObject* pressed = events_.pressed_;
    events_.pressed_ = nullptr;
    // A handler may destroy objects: they stay allocated until the frame ends.
    if (pressed->pointer() && pressed->pointer()->onUp)
      pressed->pointer()->onUp(in.pointerPosition);
    const Button* button = pressed->button();
    if (button && button->interactable && pressed->activeInHierarchy() &&
        controlAt(in.pointerPosition) == pressed)
      button->click();
  }
}

}  // namespace plat
