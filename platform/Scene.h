#pragma once
// The scene graph: scene objects with rect transforms and the UI components the game uses.
//
// A scene object owns its children and its components. Objects are found by name whether they
// are active or not. Destroying an object hides it at once and frees it at the end of the frame,
// so a click handler may destroy the button it runs on. Coordinates are canvas units, y up; a
// child's anchors refer to its parent's rect. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace plat {

class World;
class SceneObject;

/// Where an object sits inside its parent's rect, as a UI layout engine describes it.
struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;     ///< Pivot relative to the anchor reference point.
  Vec2 sizeDelta{100, 100};  ///< Size beyond the anchors' span (the size when anchors meet).
  Vec3 scale{1, 1, 1};
  float z = 0;  ///< Depth only carried along; drawing follows sibling order.
};

/// A picture element: a resource name ("lumoxImg/bg/room1") drawn over the rect, tinted.
struct Image {
  std::string picture;
  Color color;
  bool raycastTarget = true;  ///< Whether a press on it counts as a press on a UI control.
};

/// A picture placed by its object's position and scale (the rect's size is ignored).
struct SpriteRenderer {
  std::string picture;
  Color color;
  bool flipX = false;
};

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

/// A text element; with `richText` the colour, size, bold and italic tags apply.
struct Text {
  std::string text;
  Color color;
  bool richText = true;
  float fontSize = 32;
  float lineSpacing = 1;
  TextAlign alignment = TextAlign::UpperLeft;
  bool wrap = true;
};

/// A clickable control: a press selects it, a release over it fires the click handlers.
struct Button {
  bool interactable = true;
  std::vector<std::function<void()>> onClick;

  void addListener(std::function<void()> handler) { onClick.push_back(std::move(handler)); }
  void click() const;
};

/// Pointer-down and pointer-up handlers of a UI element (the press position in screen pixels).
struct PointerHandlers {
  std::function<void(Vec2)> onDown;
  std::function<void(Vec2)> onUp;
};

struct AnimatorController;  // Parsed states and clips (platform/Animation.h).
struct AnimationClip;

/// Plays the states of an animator controller resource on its object and its children.
struct Animator {
  std::string controllerName;                            ///< Resource name of the controller.
  std::shared_ptr<const AnimatorController> controller;  ///< Loaded on the first frame it runs.
  bool enabled = true;
  std::string state;     ///< The state playing (or last played); empty before the first play.
  float time = 0;        ///< Seconds into `state`.
  bool playing = false;  ///< False once a state that does not loop has reached its end.
  int plays = 0;         ///< How many times `play` was called (tests read it).

  /// Plays `stateName` from its start (on this frame's animation step). A name the controller
  /// lacks logs one error and leaves the objects as they are.
  void play(std::string_view stateName);
  /// Shows the last frame of `stateName` on this frame's animation step, as a play of it that has
  /// run to its end (a looping state too stops there).
  void finish(std::string_view stateName);
  /// Replaces the controller by another resource; the current state stops.
  void setController(std::string resourceName);
};

/// Old-style clip player: named clips that animate the object and its children.
struct LegacyAnimation {
  std::vector<std::string> clipNames;  ///< Resource names of the clips it may play.
  std::string playing;  ///< Clip playing now (last part of its name), empty when idle.
  std::shared_ptr<const AnimationClip> clip;  ///< The clip of `playing`, once loaded.
  float time = 0;
  int plays = 0;

  /// Plays the clip whose resource name is `clipName` or ends in "/" + `clipName`.
  void play(std::string_view clipName);
};

/// A small emitter; the renderer draws its live particles.
struct ParticleSystem {
  bool playing = false;
  bool playOnAwake = false;
  float rate = 20;     ///< Particles per second.
  float lifetime = 1;  ///< Seconds a particle lives.
  float speed = 120;   ///< Canvas units per second.
  float size = 16;
  Color color;
  std::string picture;  ///< Empty draws a soft dot.

  void play() { playing = true; }
  void stop() { playing = false; }
};

/// How the canvas maps onto the screen: the reference resolution and width/height matching.
struct CanvasScaler {
  Vec2 referenceResolution{768, 1022};
  float matchWidthOrHeight = 0;  ///< 0 matches the width, 1 the height.
};

/// A script component attached to a scene object: the lifecycle callbacks of the scene engine.
class Behaviour {
 public:
  virtual ~Behaviour() = default;

  SceneObject& owner() const { return *owner_; }
  World& world() const;

  /// Once, before the component's first frame callback.
  virtual void start() {}
  /// Every frame while the object is active in the hierarchy and the component is enabled.
  virtual void update(float dt) { (void)dt; }
  /// When the component is disabled: its object is hidden, its scene is left, or the game ends.
  virtual void onDisable() {}
  /// When the object is destroyed, after `onDisable`.
  virtual void onDestroy() {}
  /// When the application gains (true) or loses (false) the focus.
  virtual void onFocus(bool focused) { (void)focused; }
  /// When the screen (the window) changed size since the last frame: at the start of the frame,
  /// before presses are dispatched, on every started component of a shown object.
  virtual void onScreenResize() {}
  /// False while the component still has work queued that needs no input (`--until-idle`).
  virtual bool idle() const { return true; }

  bool enabled = true;

 private:
  friend class SceneObject;
  SceneObject* owner_ = nullptr;
  bool started_ = false;
  friend class World;
};

class SceneObject {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void setName(std::string name);

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  /// Shows or hides the object; hiding calls `onDisable` on its enabled behaviours.
  void setActive(bool active);
  /// True once `World::destroy` was called (the object is then hidden and freed at frame end).
  bool destroyed() const { return destroyed_; }

  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  /// Moves the object under `parent` (nullptr: a root of the current scene) as its last child.
  /// The rect transform keeps its values, so positions become relative to the new parent.
  void setParent(SceneObject* parent);
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling();

  /// A direct child by name, or a path of names separated by "/" ("Panel/Title").
  SceneObject* findChild(std::string_view path) const;
  /// The first object of this subtree (depth first, itself included) with that name.
  SceneObject* findInSubtree(std::string_view name);
  /// The first text element among this object's descendants (itself included).
  Text* firstTextInChildren();

  RectTransform rect;
  /// Position of the pivot relative to the parent's pivot (what tweens of local position move).
  Vec3 localPosition() const;
  void setLocalPosition(Vec3 position);
  /// The rect's size in canvas units: the anchors' span of the parent's size plus `sizeDelta`.
  /// A root carrying a canvas scaler is the canvas itself (`World::canvasSize`).
  Vec2 rectSize() const;
  /// Whether `other` is this object or lies in its subtree.
  bool contains(const SceneObject& other) const;

  Image* image() { return image_.get(); }
  Text* text() { return text_.get(); }
  SpriteRenderer* sprite() { return sprite_.get(); }
  Button* button() { return button_.get(); }
  PointerHandlers* pointer() { return pointer_.get(); }
  Animator* animator() { return animator_.get(); }
  LegacyAnimation* legacyAnimation() { return legacy_.get(); }
  ParticleSystem* particles() { return particles_.get(); }
  CanvasScaler* canvasScaler() { return scaler_.get(); }
  const Image* image() const { return image_.get(); }
  const Text* text() const { return text_.get(); }
  const SpriteRenderer* sprite() const { return sprite_.get(); }
  const Button* button() const { return button_.get(); }
  const PointerHandlers* pointer() const { return pointer_.get(); }
  const Animator* animator() const { return animator_.get(); }
  const LegacyAnimation* legacyAnimation() const { return legacy_.get(); }
  const ParticleSystem* particles() const { return particles_.get(); }
  const CanvasScaler* canvasScaler() const { return scaler_.get(); }

  Image& addImage();
  Text& addText();
  SpriteRenderer& addSprite();
  Button& addButton();
  PointerHandlers& addPointerHandlers();
  Animator& addAnimator();
  LegacyAnimation& addLegacyAnimation();
  ParticleSystem& addParticles();
  CanvasScaler& addCanvasScaler();

  /// Attaches a script component; the object owns it.
  Behaviour& addBehaviour(std::unique_ptr<Behaviour> behaviour);
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
  /// The first behaviour of type T on this object, or nullptr.
  template <class T>
  T* behaviour() const {
    for (auto& b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }

 private:
  friend class World;
  World* world_;
  std::string name_;
  bool active_ = true;
  bool destroyed_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  std::unique_ptr<Image> image_;
  std::unique_ptr<Text> text_;
  std::unique_ptr<SpriteRenderer> sprite_;
  std::unique_ptr<Button> button_;
  std::unique_ptr<PointerHandlers> pointer_;
  std::unique_ptr<Animator> animator_;
  std::unique_ptr<LegacyAnimation> legacy_;
  std::unique_ptr<ParticleSystem> particles_;
  std::unique_ptr<CanvasScaler> scaler_;
};

/// Clicks the button of `object` when it is shown and interactable, as a press of a key that
/// stands for it does; false when there is no such button to press.
bool pressShownButton(const SceneObject* object);

}  // namespace plat
