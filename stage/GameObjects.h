#pragma once
// GameObjects: the game scene's objects that the stage command engine and the scenario engine
// act on, bound by name once when the game scene starts. A missing object is logged once and its
// field stays empty; every user checks the field before touching it. Main thread only.

#include <array>

namespace plat {
class World;
class SceneObject;
struct Text;
struct RectTransform;
struct SpriteRenderer;
}  // namespace plat

struct GameObjects {
  /// Finds every object by name in `world` and puts it in its opening state (hidden, empty).
  void Bind(plat::World& world);
  /// Empties the dialogue and name texts and shows or hides both windows.
  void ClearScn(bool visible);

  plat::SceneObject* Sky = nullptr;
  std::array<plat::SceneObject*, 6> FaceImg{};
  std::array<plat::SceneObject*, 6> FaceEImg{};
  std::array<plat::SceneObject*, 6> FaceMImg{};
  plat::SceneObject* TalkWaku = nullptr;
  plat::Text* talk = nullptr;
  plat::SceneObject* SerifuWaku = nullptr;
  plat::Text* serifu = nullptr;
  plat::RectTransform* RtSerifu = nullptr;
  plat::SceneObject* NxtBtn = nullptr;
  plat::SceneObject* BtnSkip = nullptr;
  plat::SpriteRenderer* UrokoImg = nullptr;
  plat::SceneObject* M_sw = nullptr;  ///< The speech mark; never bound.
  plat::SceneObject* EyeC = nullptr;
  plat::SceneObject* EyeTitle = nullptr;
  plat::SceneObject* Heart = nullptr;  ///< The heart effect; never bound.
  plat::SceneObject* Mosaic = nullptr;
  plat::SceneObject* OldDay = nullptr;
  plat::SceneObject* Bobon = nullptr;
};
