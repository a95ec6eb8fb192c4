/*
 * Runs timed changes of scene objects' positions and alphas. A factory method builds a Tween with
 * its target value and hands it to `add`, which owns it from then on; `place` may then give it a
 * delay inside a sequence. `advance` drives everything: it steps each tween, which waits out its
 * delay, reads its start value, eases the elapsed time into a progress number and writes the
 * blended value to the target. Tweens and sequences draw ids from one counter, so a handle can
 * match only one of them. Ended tweens are erased in the same step, and a sequence goes once no
 * tween refers to it.
 */
#include "platform/Tween.h"

#include <tweeny/tweeny.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/Scene.h"
#include "platform/Spline.h"

namespace plat {
namespace {

enum class Property { AnchoredX, AnchoredY, AnchoredPosition, LocalPosition, Alpha, Jump, Path };

// tweeny counts whole time units with 16-bit segment durations: milliseconds, or coarser units
// for tweens longer than about 65 s so that one segment still holds them.
constexpr std::uint32_t kMaxUnits = 65535;

// Builds a curve from 0 to 1 that yields progress only; the real start and end values are blended
// in `apply`. The start can therefore stay unknown until the tween begins.
tweeny::tween<float> curveFor(Ease ease, std::uint32_t units) {
  auto curve = tweeny::from(0.0f).to(1.0f).during(units);
  switch (ease) {
    case Ease::Linear: curve.via(tweeny::easing::linear); break;
    case Ease::SineIn: curve.via(tweeny::easing::sinusoidalIn); break;
    case Ease::SineOut: curve.via(tweeny::easing::sinusoidalOut); break;
    case Ease::SineInOut: curve.via(tweeny::easing::sinusoidalInOut); break;
    case Ease::CubicIn: curve.via(tweeny::easing::cubicIn); break;
    case Ease::CubicOut: curve.via(tweeny::easing::cubicOut); break;
    case Ease::CubicInOut: curve.via(tweeny::easing::cubicInOut); break;
    case Ease::BackOut: curve.via(tweeny::easing::backOut); break;
  }
  return curve;
}

// `t` is not clamped: BackOut runs past 1 before it settles, and the value has to overshoot with
// it.
float lerp(float a, float b, float t) { return a + (b - a) * t; }
Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
  return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}

// Takes the first component found, while `setAlpha` writes to all of them. An object with an image
// at 0.2 and a text at 1 therefore starts at 0.2, and both share one alpha from the first step on.
float alphaOf(SceneObject& o) {
  if (o.image()) return o.image()->color.a;
  if (o.text()) return o.text()->color.a;
  if (o.sprite()) return o.sprite()->color.a;
  return 1;
}

void setAlpha(SceneObject& o, float a) {
  if (o.image()) o.image()->color.a = a;
  if (o.text()) o.text()->color.a = a;
  if (o.sprite()) o.sprite()->color.a = a;
}

}  // namespace

struct Tweens::Tween {
  std::uint32_t id;
  // 0 while the tween stands alone; `place` sets it once.
  std::uint32_t sequence = 0;
  // Not owned. The object must outlive the tween, so `endOwnedBy` has to run before the object is
  // freed.
  SceneObject* target;
  Property property;
  double seconds;
  double delay = 0;    ///< Seconds before it starts (its place in a sequence).
  double elapsed = 0;  ///< Seconds since it started.
  bool started = false;
  std::uint32_t unitMs;  ///< Milliseconds per tweeny time unit.
  tweeny::tween<float> curve;
  // Alpha uses only x, and the anchored properties use only x and y.
  Vec3 from, to;
  float height = 0;
  int count = 0;
  std::array<Vec3, 3> points{};
  std::optional<Spline> spline;

  Tween(std::uint32_t id_, SceneObject& target_, Property property_, float seconds_, Ease ease)
      : id(id_), target(&target_), property(property_), seconds(std::max(0.0f, seconds_)) {
    // The cap at 1e7 seconds keeps the conversion to integer milliseconds in range for huge
    // durations.
    const auto ms = static_cast<std::uint64_t>(std::llround(std::min(seconds, 1e7) * 1000));
    // Rounds the division up so that the unit count fits in 16 bits. A 100 s tween has 100000 ms:
    // (100000 + 65534) / 65535 gives 2 ms per unit and a curve of 50000 units. Up to 65535 ms the
    // unit stays 1 ms.
    unitMs =
        static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (ms + kMaxUnits - 1) / kMaxUnits));
    curve = curveFor(ease, static_cast<std::uint32_t>(ms / unitMs));
  }

  // Reads where the target stands now: the start of the motion.
  void begin() {
    // Called once from `step`, before the first `apply`, which needs `from` or the spline to be
    // set.
    started = true;
    const RectTransform& r = target->rect;
    switch (property) {
      case Property::AnchoredX:
      case Property::AnchoredY:
      case Property::AnchoredPosition:
        from = {r.anchoredPosition.x, r.anchoredPosition.y, 0};
        break;
      case Property::LocalPosition:
      case Property::Jump: from = target->localPosition(); break;
      case Property::Alpha: from.x = alphaOf(*target); break;
      case Property::Path:
        spline.emplace(
            std::array<Vec3, 4>{target->localPosition(), points[0], points[1], points[2]});
        break;
    }
  }

  // Frame times summed in single precision fall a hair short of round figures: within half a
  // millisecond of its end a tween has ended.
  bool ended() const { return elapsed + 0.0005 >= seconds; }

  // `seek` has two meanings here: a float is progress from 0 to 1, an integer is a time in units.
  // With 2 ms units, 25 s elapsed gives 25000 / 2 = 12500 units. An ended tween seeks 1.0 so that
  // it lands exactly on its target in spite of rounding.
  float eased() {
    const std::uint32_t total = curve.duration();
    if (total == 0 || ended()) return curve.seek(1.0f);
    const auto units = static_cast<std::uint32_t>(std::llround(elapsed * 1000 / unitMs));
    return curve.seek(std::min(units, total));
  }

  void apply(float t) {
    RectTransform& r = target->rect;
    switch (property) {
      // Only one axis is written, so an x tween and a y tween can run on the same object together.
      case Property::AnchoredX: r.anchoredPosition.x = lerp(from.x, to.x, t); break;
      case Property::AnchoredY: r.anchoredPosition.y = lerp(from.y, to.y, t); break;
      case Property::AnchoredPosition:
        r.anchoredPosition = {lerp(from.x, to.x, t), lerp(from.y, to.y, t)};
        break;
      case Property::LocalPosition: target->setLocalPosition(lerp(from, to, t)); break;
      case Property::Alpha: setAlpha(*target, lerp(from.x, to.x, t)); break;
      case Property::Jump: {
        // Each hop is a parabola over its share of the time, on top of the straight move.
        Vec3 p = lerp(from, to, t);
        // The whole part of `phase` counts finished hops and `q` is the place within the current
        // one. With two hops, t = 0.25 gives phase 0.5 and q = 0.5, and 4 * 0.5 * 0.5 = 1 puts the
        // object at full height; at t = 0.5 it touches down. The clamp keeps an overshooting ease
        // from starting another hop.
        const float phase = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(count);
        const float q = phase - std::floor(phase);
        if (t < 1) p.y += height * 4 * q * (1 - q);
        target->setLocalPosition(p);
        break;
      }
      case Property::Path: target->setLocalPosition(spline->at(t)); break;
    }
  }

  /// Moves the tween on by `dt`; true once it has ended.
  bool step(double dt) {
    if (!started) {
      if (delay > dt) {
        delay -= dt;
        return false;
      }
      // The part of the frame left after the delay counts as running time. With a delay of 0.03
      // and a frame of 0.05, the tween starts 0.02 s in, so sequences do not drift with the frame
      // rate.
      dt -= delay;
      delay = 0;
      begin();
    }
    elapsed += dt;
    apply(eased());
    return ended();
  }
};

// Defined here because destroying the `unique_ptr` elements needs the complete Tween type, which
// the header only declares.
Tweens::Tweens() = default;
Tweens::~Tweens() = default;

TweenHandle Tweens::add(std::unique_ptr<Tween> tween) {
  tweens_.push_back(std::move(tween));
  return {tweens_.back()->id};
}

TweenHandle Tweens::anchoredX(SceneObject& target, float to, float seconds, Ease ease) {
  auto t = std::make_unique<Tween>(nextId_++, target, Property::AnchoredX, seconds, ease);
  t->to.x = to;
  return add(std::move(t));
}

TweenHandle Tweens::anchoredY(SceneObject& target, float to, float seconds, Ease ease) {
  auto t = std::make_unique<Tween>(nextId_++, target, Property::AnchoredY, seconds, ease);
  t->to.y = to;
  return add(std::move(t));
}

TweenHandle Tweens::anchoredPosition(SceneObject& target, Vec2 to, float seconds, Ease ease) {
  auto t = std::make_unique<Tween>(nextId_++, target, Property::AnchoredPosition, seconds, ease);
  t->to = {to.x, to.y, 0};
  return add(std::move(t));
}

TweenHandle Tweens::localPosition(SceneObject& target, Vec3 to, float seconds, Ease ease) {
  auto t = std::make_unique<Tween>(nextId_++, target, Property::LocalPosition, seconds, ease);
  t->to = to;
  return add(std::move(t));
}

TweenHandle Tweens::alpha(SceneObject& target, float to, float seconds, Ease ease) {
  auto t = std::make_unique<Tween>(nextId_++, target, Property::Alpha, seconds, ease);
  t->to.x = to;
  return add(std::move(t));
}

TweenHandle Tweens::jump(SceneObject& target, Vec3 landing, float height, int count, float seconds,
                         Ease ease) {
  auto t = std::make_unique<Tween>(nextId_++, target, Property::Jump, seconds, ease);
  t->to = landing;
  t->height = height;
  // A count below 1 still gives one hop.
  t->count = std::max(1, count);
  return add(std::move(t));
}

TweenHandle Tweens::path(SceneObject& target, const std::array<Vec3, 3>& points, float seconds,
                         Ease ease) {
  auto t = std::make_unique<Tween>(nextId_++, target, Property::Path, seconds, ease);
  t->points = points;
  return add(std::move(t));
}

// The new sequence needs a tween before the next `advance`, which drops sequences that have none.
TweenHandle Tweens::sequence() {
  sequences_.push_back({nextId_++});
  return {sequences_.back().id};
}

Tweens::Tween* Tweens::findTween(TweenHandle handle) {
  for (auto& t : tweens_)
    if (t->id == handle.id) return t.get();
  return nullptr;
}

// Sequences are stored by value, so the pointer holds only until `sequences_` next changes.
Tweens::Sequence* Tweens::findSequence(TweenHandle handle) {
  for (auto& s : sequences_)
    if (s.id == handle.id) return &s;
  return nullptr;
}

void Tweens::place(TweenHandle sequence, TweenHandle tween, bool afterAll) {
  Sequence* s = findSequence(sequence);
  Tween* t = findTween(tween);
  // A tween that has started or already has a sequence is left as it is. If the sequence is gone,
  // the tween simply runs on its own.
  if (!s || !t || t->started || t->sequence) return;
  const double start = afterAll ? s->end : s->lastStart;
  t->sequence = s->id;
  // Starts are kept on the sequence's clock, delays count from now. Append A (2 s) and B (1 s): B
  // starts at 2 and `end` is 3. Joining C (4 s) starts it at 2 as well and moves `end` to 6, where
  // the next append begins. If 0.5 s had already passed, B's delay would be 1.5.
  t->delay = std::max(0.0, start - s->elapsed);
  s->lastStart = start;
  s->end = std::max(s->end, start + t->seconds);
}

void Tweens::append(TweenHandle sequence, TweenHandle tween) { place(sequence, tween, true); }
void Tweens::join(TweenHandle sequence, TweenHandle tween) { place(sequence, tween, false); }

void Tweens::kill(TweenHandle handle) {
  // Tweens outside a sequence have `sequence` 0, so without this check an empty handle would kill
  // all of them.
  if (!handle) return;
  std::erase_if(tweens_,
                [&](const auto& t) { return t->id == handle.id || t->sequence == handle.id; });
  std::erase_if(sequences_, [&](const Sequence& s) { return s.id == handle.id; });
}

bool Tweens::playing(TweenHandle handle) const {
  if (!handle) return false;
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](const auto& t) { return t->id == handle.id; }) ||
         std::any_of(sequences_.begin(), sequences_.end(),
                     [&](const Sequence& s) { return s.id == handle.id; });
}

void Tweens::advance(float dt) {
  if (tweens_.empty() && sequences_.empty()) return;
  // Stepping happens inside the erase predicate, which runs exactly once per tween; `tweens_` must
  // not change meanwhile.
  std::erase_if(tweens_, [&](const auto& t) { return t->step(dt); });
  // Clocks move after the tweens, so a tween placed between two frames measures its delay from the
  // time already played.
  for (auto& s : sequences_) s.elapsed += dt;
  // A sequence ends with its last tween.
  std::erase_if(sequences_, [&](const Sequence& s) {
    return std::none_of(tweens_.begin(), tweens_.end(),
                        [&](const auto& t) { return t->sequence == s.id; });
  });
}

void Tweens::endOwnedBy(const SceneObject& target) {
  if (tweens_.empty()) return;
  // A sequence emptied here is dropped by the next `advance`.
  std::erase_if(tweens_, [&](const auto& t) { return t->target == &target; });
}

}  // namespace plat
