/*
 * Turns the screen size into a canvas size and a vertical offset, and passes the canvas size to
 * the scene's scaler. Placement adds the offset stored at the time of the call, so SetCanvasSize
 * must run first; an object placed earlier keeps its position until it is placed again.
 */
#include "stage/Vpos.h"

#include <string>

#include "platform/Log.h"
#include "platform/World.h"

void Vpos::SetCanvasSize() {
  const plat::InputSnapshot& input = world_.input();
  const int width = input.screenWidth;
  const int height = input.screenHeight;
  // The ratio is taken in single precision and compared widened, so a 1200 x 1920 screen (1.6 in
  // float, a little above 1.6 in double) still counts as tall.
  const float r = width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 0.0f;
  if (width <= 0) {
    plat::logError("Vpos: screen width " + std::to_string(width) +
                   " has no aspect ratio; using the 768 x 1022 canvas");
  }
  bool matchWidth = static_cast<double>(r) > 1.6;
  if (matchWidth) {
    VHeight = 1148;
    OftY = 54;
    VWidth = 754;
  } else {
    VHeight = 1022;
    OftY = 0;
    VWidth = 768;
    if (r > 1.4213333f) VWidth = static_cast<int>(r * 750.0f);
  }
  plat::SceneObject* canvas = world_.find("Canvas");
  plat::CanvasScaler* scaler = canvas ? canvas->canvasScaler() : nullptr;
  if (!scaler) {
    // The size and offset are already stored here, so placement still works without a scaler.
    plat::logError("Vpos: no canvas scaler on the scene object \"Canvas\"");
    return;
  }
  scaler->matchWidthOrHeight = matchWidth ? 0.0f : 1.0f;
  scaler->referenceResolution = {static_cast<float>(VWidth), static_cast<float>(VHeight)};
}

plat::RectTransform& Vpos::SetAnchoreTop(plat::SceneObject& g, int x, int y) {
  // On the tall canvas y = 10 becomes 64.
  g.rect.anchoredPosition = {static_cast<float>(x), static_cast<float>(y + OftY)};
  return g.rect;
}
