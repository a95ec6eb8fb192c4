#pragma once
// Keyframe animation: animator controllers (named states) and legacy clips (one clip per
// resource), both JSON (format in assets/README.md).
//
// A clip is a duration, a loop flag and tracks; a track animates one property of an object found
// by a path relative to the animating object ("" is the object itself, "Title/Shadow" a
// descendant). Colour, alpha, anchored position and scale interpolate linearly between keys;
// `active` holds the value of the last key passed. The parsers are pure and return the tree or
// one error naming the file and the place. `Animations` advances every playing animator and
// legacy clip in the world after the tweens; a state or clip that is missing logs one error and
// stops that animator. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Math.h"

namespace plat {

class Resources;
class SceneObject;

enum class TrackProperty { Color, Alpha, AnchoredPosition, Scale, Active };

struct Keyframe {
  float time = 0;
  Color value;  ///< Colour as is; alpha in `a`; position and scale in r, g, b; active in r (0/1).
};

struct Track {
  std::string path;
  TrackProperty property = TrackProperty::Alpha;
  std::vector<Keyframe> keys;  ///< At least one, times ascending within the clip.
};

struct AnimationClip {
  std::string name;
  float duration = 0;
  bool loop = false;
  std::vector<Track> tracks;
};

struct AnimatorController {
  std::vector<AnimationClip> states;
  std::string defaultState;  ///< Played when the animator first runs without a state; may be empty.
  const AnimationClip* find(std::string_view name) const;
};

struct AnimationError {
  std::string message;
};

/// `{"default": "...", "states": {"Name": {"duration": s, "loop": b, "tracks": [...]}}}`.
std::variant<AnimatorController, AnimationError> parseAnimatorController(std::string_view json,
                                                                         std::string_view fileName);
/// `{"duration": s, "loop": b, "tracks": [...]}`; the clip is named after the file's last part.
std::variant<AnimationClip, AnimationError> parseAnimationClip(std::string_view json,
                                                               std::string_view fileName,
                                                               std::string clipName);

/// Sets every track of `clip` on the objects under `root` to their values at `time`.
void applyClip(const AnimationClip& clip, SceneObject& root, float time);

/// The world's animation step and its cache of controllers and clips.
class Animations {
 public:
  explicit Animations(Resources& resources) : resources_(resources) {}

  /// Advances the animators and legacy clips of `objects` by `dt`, skipping those hidden by now.
  void advance(const std::vector<SceneObject*>& objects, float dt);
  /// Whether an object's animation still plays towards an end (a looping one does not count).
  static bool busy(const SceneObject& object);
  /// Drops controllers and clips that no animator holds.
  void releaseUnused();

 private:
  void advanceObject(SceneObject& object, float dt);
  std::shared_ptr<const AnimatorController> controller(const std::string& name);
  std::shared_ptr<const AnimationClip> clip(const std::string& resourceName);

  Resources& resources_;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers_;
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
  std::uint64_t generation_ = 0;  ///< The resources' generation the caches are from.
};

}  // namespace plat
