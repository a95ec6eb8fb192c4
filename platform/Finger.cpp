#include "platform/Finger.h"

#include "platform/World.h"

namespace plat {

Vec2 screenCentre(const World& world, const SceneObject& object) {
  const auto [lo, hi] = world.canvasRect(object);
  const Vec2 centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
  // Screen to canvas is a scale and a shift: two points give both, and so the way back.
  const Vec2 origin = world.screenToCanvas({0, 0});
  const Vec2 unit = world.screenToCanvas({1, 1});
  const Vec2 perPixel{unit.x - origin.x, unit.y - origin.y};
  if (perPixel.x == 0 || perPixel.y == 0) return {0, 0};
  return {(centre.x - origin.x) / perPixel.x, (centre.y - origin.y) / perPixel.y};
}

void pressPointer(InputSnapshot& input, Vec2 at) {
  input.pointerDown = input.pointerHeld = true;
  input.pointerUp = false;
  input.pointerPosition = at;
}

void movePointer(InputSnapshot& input, Vec2 at) {
  input.pointerHeld = true;
  input.pointerPosition = at;
}

void releasePointer(InputSnapshot& input, Vec2 at) {
  input.pointerHeld = input.pointerDown = false;
  input.pointerUp = true;
  input.pointerPosition = at;
}

}  // namespace plat
