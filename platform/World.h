#pragma once
// The world: the loaded scene, the objects that survive scene changes, and the services every
// subsystem reaches through it (resources, input, UI events, tweens, routines, store, HTTP).
//
// One frame, in this fixed order (`runFrame`): input snapshot (components hear of a screen that
// changed size) → UI event system → behaviour starts and frame callbacks in scene order →
// stepped routines → tweens and animators → HTTP poll → sound poll → destroyed objects freed →
// pending scene load (a scene layout's "music" plays, or the music stops). Rendering is the
// caller's, after the frame. A scene load asked for during a frame takes effect at its end. Main
// thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace plat {

class Tweens;
class Animations;
class KeyValueStore;
class HttpClient;
class Sound;
struct Template;  // A parsed layout tree (platform/Layout.h).

/// Script components by name, as layouts attach them ("Common" with its "SceneNum").
class ScriptRegistry {
 public:
  /// Properties are the layout's JSON object for the component, serialised ("{\"SceneNum\":1}").
  using Factory = std::function<std::unique_ptr<Behaviour>(const std::string& propertiesJson)>;
  void add(std::string name, Factory factory);
  const Factory* find(std::string_view name) const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

/// Which control a press selected; the event system of the UI toolkit.
///
/// A press lands on the topmost shown object under the pointer that takes presses (an image
/// with `raycastTarget`, a button, pointer handlers; later siblings and deeper children are on
/// top) and goes to it or to its nearest ancestor with a button or pointer handlers. An
/// interactable button there becomes the selection; any other press clears it, and so reaches
/// the game as a tap. The click fires when the pointer goes up over the pressed button.
class EventSystem {
 public:
  SceneObject* selected() const { return selected_; }
  void setSelected(SceneObject* object) { selected_ = object; }
  /// The control the pointer went down on, until it goes up.
  SceneObject* pressed() const { return pressed_; }
  /// Whether the press of this frame selected a control, even one that its own click (a release
  /// in the same frame) has removed since: such a press is no tap on the game either.
  bool pressSelected() const { return pressSelected_; }

 private:
  friend class World;
  SceneObject* selected_ = nullptr;
  SceneObject* pressed_ = nullptr;
  bool pressSelected_ = false;
};

class World {
 public:
  explicit World(Resources& resources);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Resources& resources() { return resources_; }
  const Resources& resources() const { return resources_; }
  ScriptRegistry& scripts() { return scripts_; }
  EventSystem& eventSystem() { return events_; }
  Tweens& tweens() { return *tweens_; }
  Animations& animations() { return *animations_; }
  Routines& routines() { return routines_; }
  const InputSnapshot& input() const { return input_; }
  /// Music, effects and voice; silent until the application plugs in a device.
  Sound& sound() { return *sound_; }

  /// Services the application plugs in; either may be absent in tests (nullptr).
  KeyValueStore* store() const { return store_; }
  void setStore(KeyValueStore* store) { store_ = store; }
  HttpClient* http() const { return http_; }
  void setHttp(HttpClient* http) { http_ = http; }
  /// Runs once per frame at the HTTP poll step (the application polls its HTTP client here).
  void addFramePoller(std::function<void()> poller) { pollers_.push_back(std::move(poller)); }
  /// Opens an address in the device's browser through what the application plugs in (headless
  /// runs write it to the transcript instead); false when nothing is plugged in or it failed.
  bool openUrl(const std::string& address) const { return urlOpener_ && urlOpener_(address); }
  void setUrlOpener(std::function<bool(const std::string&)> opener) {
    urlOpener_ = std::move(opener);
  }
  /// Turns the window's fullscreen on or off through what the application plugs in (nothing
  /// without a window).
  void setFullscreen(bool on) const {
    if (fullscreenSwitch_) fullscreenSwitch_(on);
  }
  void setFullscreenSwitch(std::function<void(bool)> change) {
    fullscreenSwitch_ = std::move(change);
  }
  /// The last drawn frame, `width` pixels wide, as PNG bytes, through what the application plugs
  /// in; nothing when nothing is drawn.
  std::optional<std::string> screenPicture(int width) const {
    return screenPicture_ ? screenPicture_(width) : std::nullopt;
  }
  void setScreenPicture(std::function<std::optional<std::string>(int)> take) {
    screenPicture_ = std::move(take);
  }

  // Scenes.
  /// Loads the layout "scenes/<name>" now, replacing the current scene (start-up and tests):
  /// the old scene's components are disabled, then destroyed; the layout root's children become
  /// the new scene roots. A layout that is missing or invalid logs one error, returns false and
  /// leaves the current scene as it is. Asked for during a frame, it waits for the frame's end.
  bool loadSceneNow(const std::string& name);
  /// Loads a scene at the end of the current frame (the last request of a frame wins).
  void loadScene(std::string name);
  const std::string& sceneName() const { return sceneName_; }
  /// Roots of the current scene, then the objects that survive scene changes.
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  const std::vector<std::unique_ptr<SceneObject>>& persistentRoots() const { return persistent_; }
  /// Keeps a root object (and its subtree) across scene loads.
  void dontDestroyOnLoad(SceneObject& root);

  // Objects.
  /// The first object with that name, active or not, in the scene and then the persistent roots.
  SceneObject* find(std::string_view name) const;
  /// A new empty object under `parent`, or a root of the current scene.
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  /// A template from "Prefabs/..." style resources; nullptr (and one logged error) when missing.
  std::shared_ptr<const Template> loadTemplate(std::string_view resourceName);
  /// Builds a template's objects at `localPosition` under `parent` (nullptr: a scene root).
  SceneObject& instantiate(const Template& templ, Vec3 localPosition,
                           SceneObject* parent = nullptr);
  /// Hides the object at once and frees it at the end of the frame; clears a selection on it.
  void destroy(SceneObject& object);
  /// Drops cached templates, controllers and clips that nothing uses.
  void releaseUnusedAssets();

  // Application.
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  void setFocus(bool focused);
  /// The canvas rect size in canvas units for the current screen (from the "Canvas" scaler).
  Vec2 canvasSize() const;
  /// The canvas scaler's reference resolution, the part of the canvas the game is laid out
  /// for (the whole canvas without a scaler).
  Vec2 referenceSize() const;
  /// Screen pixels (origin lower left) to canvas units (origin at the canvas centre, y up).
  Vec2 screenToCanvas(Vec2 screen) const;
  /// Corners of an object's rect in canvas units: lower left and upper right, scale applied.
  std::pair<Vec2, Vec2> canvasRect(const SceneObject& object) const;

  // Frame.
  void runFrame(float dt, const InputSnapshot& input);
  /// Nothing left to happen without input: no tween, routine, playing animation, HTTP transfer
  /// or pending scene load, and every behaviour has started and reports idle.
  bool idle() const;
  std::uint64_t frameNumber() const { return frame_; }
  /// Called at the end of every frame, after the pending scene load (the transcript observer).
  void setFrameObserver(std::function<void()> observer) { frameObserver_ = std::move(observer); }
  /// Called after every scene load that succeeded, the first one at start-up included.
  void setSceneObserver(std::function<void()> observer) { sceneObserver_ = std::move(observer); }

 private:
  friend class SceneObject;
  /// Objects were added, removed, moved or renamed: the "Canvas" object must be looked up again.
  void structureChanged() { canvasKnown_ = false; }
  /// The "Canvas" object's scaler, looked up once per change of the scene's structure.
  const CanvasScaler* canvasScaler() const;
  /// Canvas units to pixels; recomputed only when the scaler or the screen changed.
  float canvasScale() const;
  /// The list that holds `object`: its parent's children, the scene roots or the persistent roots.
  std::vector<std::unique_ptr<SceneObject>>& siblingsOf(const SceneObject& object);
  void reparent(SceneObject& object, SceneObject* parent);
  /// Ends the routines and tweens of a subtree and drops a selection inside it.
  void retire(SceneObject& root);
  /// Calls `onDestroy` on a subtree that is about to be freed, after retiring it.
  void bury(SceneObject& root);
  void freeDestroyed(std::vector<std::unique_ptr<SceneObject>>& list);
  void unloadScene();
  /// Calls `onDisable` on the enabled behaviours of the part of a subtree that is shown.
  static void disableShownOf(SceneObject& root);
  /// Gathers the enabled behaviours and the animated objects of the shown part of a subtree.
  void collectShown(SceneObject& object);
  /// The UI event system step: presses select controls, releases click them, taps fall through.
  void dispatchUiEvents();
  /// The control a press at `screen` goes to (see EventSystem), or nullptr.
  SceneObject* controlAt(Vec2 screen) const;
  SceneObject& build(const Template& templ, SceneObject* parent);
  void updateBehaviours(float dt);
  /// Tells the started components of the shown objects that the screen changed size.
  void notifyScreenResize();

  Resources& resources_;
  ScriptRegistry scripts_;
  EventSystem events_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Animations> animations_;
  std::unique_ptr<Sound> sound_;
  Routines routines_;
  InputSnapshot input_;
  KeyValueStore* store_ = nullptr;
  HttpClient* http_ = nullptr;
  std::vector<std::function<void()>> pollers_;
  std::function<bool(const std::string&)> urlOpener_;
  std::function<void(bool)> fullscreenSwitch_;
  std::function<std::optional<std::string>(int)> screenPicture_;
  std::string sceneName_;
  std::string pendingScene_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<std::unique_ptr<SceneObject>> persistent_;
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates_;
  std::uint64_t templatesGeneration_ = 0;  ///< The resources' generation `templates_` is from.
  std::function<void()> frameObserver_;
  std::function<void()> sceneObserver_;
  // Made once per frame before the callbacks, reused: no allocation in the steady state.
  std::vector<Behaviour*> frameList_;
  std::vector<SceneObject*> animatedList_;  ///< Shown objects with an animator or clip player.
  int destroyedPending_ = 0;
  mutable const SceneObject* canvas_ = nullptr;
  mutable bool canvasKnown_ = false;
  struct ScaleCache {
    CanvasScaler scaler{{0, 0}, -1};  // No scaler has a negative match: the first use computes.
    Vec2 screen;
    float scale = 1;
  };
  mutable ScaleCache scaleCache_;
  bool inFrame_ = false;
  std::uint64_t frame_ = 0;
  bool quitRequested_ = false;
};

}  // namespace plat
