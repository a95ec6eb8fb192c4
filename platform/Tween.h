#pragma once
// Tweens: timed interpolations of a scene object's position or colour, over tweeny.
//
// Every tween belongs to its target object and ends with it. A tween takes its start value when
// it starts (its first frame, or when its place in a sequence comes), then moves the value each
// frame in the tweens step of the frame. A handle names a tween or a sequence; killing one stops
// it where it stands, and killing an ended or empty handle does nothing. Time runs in
// milliseconds inside; callers give seconds. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Math.h"

namespace plat {

class SceneObject;

enum class Ease { Linear, SineIn, SineOut, SineInOut, CubicIn, CubicOut, CubicInOut, BackOut };

/// Names a tween or a sequence; the empty handle names nothing.
struct TweenHandle {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(TweenHandle, TweenHandle) = default;
};

class Tweens {
 public:
  /// The ease of a tween that names none.
  static constexpr Ease kDefaultEase = Ease::SineInOut;

  Tweens();
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  TweenHandle anchoredX(SceneObject& target, float to, float seconds, Ease ease = kDefaultEase);
  TweenHandle anchoredY(SceneObject& target, float to, float seconds, Ease ease = kDefaultEase);
  TweenHandle anchoredPosition(SceneObject& target, Vec2 to, float seconds,
                               Ease ease = kDefaultEase);
  TweenHandle localPosition(SceneObject& target, Vec3 to, float seconds, Ease ease = kDefaultEase);
  /// The alpha of the object's image, text and sprite colours.
  TweenHandle alpha(SceneObject& target, float to, float seconds, Ease ease = kDefaultEase);
  /// `count` hops of `height` while the local position moves to `landing`.
  TweenHandle jump(SceneObject& target, Vec3 landing, float height, int count, float seconds,
                   Ease ease = kDefaultEase);
  /// The local position along a Catmull-Rom spline from where the object stands through three
  /// points (in 3D), at even speed along the curve.
  TweenHandle path(SceneObject& target, const std::array<Vec3, 3>& points, float seconds,
                   Ease ease = kDefaultEase);

  /// A new, empty sequence; tweens put into it run on the sequence's clock.
  TweenHandle sequence();
  /// Puts `tween` into `sequence` after everything already in it.
  void append(TweenHandle sequence, TweenHandle tween);
  /// Puts `tween` into `sequence` to start together with the tween put in last.
  void join(TweenHandle sequence, TweenHandle tween);

  /// Stops a tween, or every tween of a sequence, where it stands.
  void kill(TweenHandle handle);
  bool playing(TweenHandle handle) const;

  /// Advances every running tween by `dt` seconds.
  void advance(float dt);
  /// Ends every tween that moves `target` (the object is being destroyed).
  void endOwnedBy(const SceneObject& target);
  std::size_t running() const { return tweens_.size(); }

 private:
  struct Tween;
  struct Sequence {
    std::uint32_t id;
    double elapsed = 0;
    double end = 0;        ///< Seconds at which the last appended tween ends.
    double lastStart = 0;  ///< Where the tween put in last starts.
  };
  TweenHandle add(std::unique_ptr<Tween> tween);
  Tween* findTween(TweenHandle handle);
  Sequence* findSequence(TweenHandle handle);
  void place(TweenHandle sequence, TweenHandle tween, bool afterAll);

  std::vector<std::unique_ptr<Tween>> tweens_;
  std::vector<Sequence> sequences_;
  std::uint32_t nextId_ = 1;
};

}  // namespace plat
