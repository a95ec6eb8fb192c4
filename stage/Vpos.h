#pragma once
// Vpos: the virtual canvas chosen from the screen's aspect ratio, and top-anchored placement.
//
// Tall screens (height over width above 1.6) get a 754 x 1148 canvas matched on width, with top
// controls moved down by 54; others a canvas 1022 high matched on height, 768 wide or wider for
// screens between 1.42 and 1.6. A screen width of 0 has no ratio: it gets the 768 x 1022 canvas
// and an error in the log.

namespace plat {
class World;
class SceneObject;
struct RectTransform;
}  // namespace plat

class Vpos {
 public:
  explicit Vpos(plat::World& world) : world_(world) {}

  /// Chooses the canvas for the current screen and configures the scaler of "Canvas".
  void SetCanvasSize();
  /// Anchors g at (x, y + OftY) and returns its rect.
  plat::RectTransform& SetAnchoreTop(plat::SceneObject& g, int x, int y);

  int OftY = 0;
  int VWidth = 768;
  int VHeight = 1022;

 private:
  plat::World& world_;
};
