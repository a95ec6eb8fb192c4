// Canvas geometry: how the "Canvas" object's scaler maps the screen onto canvas units.
#include <algorithm>
#include <cmath>

#include "platform/World.h"

namespace plat {
namespace {

// The scale from canvas units to pixels, matching width and height on a logarithmic scale so
// that a match factor of 0.5 splits the difference evenly between the two.
float scaleFor(const CanvasScaler* scaler, Vec2 screen) {
  if (!scaler || screen.x <= 0 || screen.y <= 0 || scaler->referenceResolution.x <= 0 ||
      scaler->referenceResolution.y <= 0)
    return 1;
  const float logWidth = std::log2(screen.x / scaler->referenceResolution.x);
  const float logHeight = std::log2(screen.y / scaler->referenceResolution.y);
  const float match = std::clamp(scaler->matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Vec2 screenSize(const InputSnapshot& input) {
  return {static_cast<float>(input.screenWidth), static_cast<float>(input.screenHeight)};
}

}  // namespace

const CanvasScaler* World::canvasScaler() const {
  if (!canvasKnown_) {
    canvas_ = find("Canvas");
    canvasKnown_ = true;
  }
  return canvas_ ? canvas_->canvasScaler() : nullptr;
}

float World::canvasScale() const {
  const CanvasScaler scaler = canvasScaler() ? *canvasScaler() : CanvasScaler{{0, 0}, 0};
  const Vec2 screen = screenSize(input_);
  ScaleCache& c = scaleCache_;
  if (c.scaler.referenceResolution != scaler.referenceResolution ||
      c.scaler.matchWidthOrHeight != scaler.matchWidthOrHeight || c.screen != screen) {
    c = {scaler, screen, scaleFor(canvasScaler(), screen)};
  }
  return c.scale;
}

Vec2 World::canvasSize() const {
  const Vec2 screen = screenSize(input_);
  const float scale = canvasScale();
  return {screen.x / scale, screen.y / scale};
}

Vec2 World::referenceSize() const {
  const CanvasScaler* scaler = canvasScaler();
  return scaler ? scaler->referenceResolution : canvasSize();
}

Vec2 World::screenToCanvas(Vec2 screen) const {
  const Vec2 size = screenSize(input_);
  const float scale = canvasScale();
  return {(screen.x - size.x / 2) / scale, (screen.y - size.y / 2) / scale};
}

std::pair<Vec2, Vec2> World::canvasRect(const SceneObject& object) const {
  // The rect in the object's own space, then out through each ancestor's scale and position.
  // A root with a canvas scaler is the canvas: its centre is the origin of canvas units.
  const Vec2 size = object.rectSize();
  Vec2 lo{-object.rect.pivot.x * size.x, -object.rect.pivot.y * size.y};
  Vec2 hi{lo.x + size.x, lo.y + size.y};
  for (const SceneObject* o = &object; o; o = o->parent()) {
    if (!o->parent() && o->canvasScaler()) {
      const Vec2 s = o->rectSize();
      const Vec2 shift{(0.5f - o->rect.pivot.x) * s.x, (0.5f - o->rect.pivot.y) * s.y};
      lo = {lo.x - shift.x, lo.y - shift.y};
      hi = {hi.x - shift.x, hi.y - shift.y};
      break;
    }
    const Vec3 p = o->localPosition();
    const Vec3 k = o->rect.scale;
    lo = {lo.x * k.x + p.x, lo.y * k.y + p.y};
    hi = {hi.x * k.x + p.x, hi.y * k.y + p.y};
  }
  return {{std::min(lo.x, hi.x), std::min(lo.y, hi.y)},
          {std::max(lo.x, hi.x), std::max(lo.y, hi.y)}};
}

}  // namespace plat
