#pragma once
// Tweens: timed interpolations of a scene object's position or colour, over tweeny.
//
// Every tween belongs to its target object and ends with it. A handle names a tween or a
// sequence; killing one stops it where it stands, and killing an ended or empty handle does
// nothing. Time runs in milliseconds inside; callers give seconds. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class SceneObject;

class Tweens {
 public:
  Tweens();
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  /// Advances every running tween by `dt` seconds.
  void advance(float dt);
  /// Ends every tween that moves `target` (the object is being destroyed).
  void endOwnedBy(const SceneObject& target);
  std::size_t running() const;
};

}  // namespace plat
