/*
 * Plays keyframe clips on scene objects. Calls such as `play` only record a name and a time;
 * `Animations::advance`, run with the time step, loads what the name needs, moves the time on,
 * samples the tracks and writes the values into the objects. Controllers and clips are shared
 * through two caches that last until the resources' generation changes or `releaseUnused` drops
 * them. `busy` reads the same state to tell whether an animation that will end is still running.
 */
#include "platform/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"

namespace plat {

void Animator::play(std::string_view stateName) {
  state = std::string(stateName);
  time = 0;
  playing = true;
  ++plays;
}

// Jumps to the end without writing anything yet: the next `advance` finds the infinite time past
// any duration, applies the last pose and stops, even for a looping state.
void Animator::finish(std::string_view stateName) {
  play(stateName);
  time = std::numeric_limits<float>::infinity();
}

// `state` keeps its old name, so the new controller's default state starts only if no state was
// ever named. Call `play` after this to start one.
void Animator::setController(std::string resourceName) {
  controllerName = std::move(resourceName);
  controller.reset();
  playing = false;
}

// Dropping the clip makes `advanceObject` look it up again by name. An empty `playing` means that
// nothing runs.
void LegacyAnimation::play(std::string_view clipName) {
  playing = std::string(clipName);
  clip.reset();
  time = 0;
  ++plays;
}

namespace {

Color mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// The track's value at `time`: held before the first and after the last key, linear between.
Color sample(const Track& track, float time, bool stepped) {
  // Needs at least one key, in ascending time. `upper_bound` finds the first key later than
  // `time`, so at a key's exact time that key's own value holds, and of several keys at one time
  // the last wins. Between 0 at 0 s and 1 at 2 s, time 0.5 gives 0.25.
  const auto& keys = track.keys;
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  if (next == keys.begin()) return keys.front().value;
  if (next == keys.end() || stepped) return std::prev(next)->value;
  const Keyframe& a = *std::prev(next);
  const float span = next->time - a.time;
  return span > 0 ? mix(a.value, next->value, (time - a.time) / span) : next->value;
}

// Colours whichever of image, text and sprite the object has. With `alphaOnly` each keeps its own
// red, green and blue.
void setColor(SceneObject& o, const Color& c, bool alphaOnly) {
  auto put = [&](Color& target) {
    target = alphaOnly ? Color{target.r, target.g, target.b, c.a} : c;
  };
  if (o.image()) put(o.image()->color);
  if (o.text()) put(o.text()->color);
  if (o.sprite()) put(o.sprite()->color);
}

}  // namespace

void applyClip(const AnimationClip& clip, SceneObject& root, float time) {
  for (const Track& track : clip.tracks) {
    SceneObject* target = track.path.empty() ? &root : root.findChild(track.path);
    if (!target) continue;  // A clip may serve several layouts that lack some of its objects.
    // Activity is stepped, not blended: going from 0 at 0 s to 1 at 2 s, a blend would pass the
    // 0.5 threshold just after 1 s, while stepping switches at 2 s.
    const Color v = sample(track, time, track.property == TrackProperty::Active);
    switch (track.property) {
      case TrackProperty::Color: setColor(*target, v, false); break;
      case TrackProperty::Alpha: setColor(*target, v, true); break;
      // Track values travel in a `Color` whatever the property: position uses r and g, scale r, g
      // and b, and activity r alone.
      case TrackProperty::AnchoredPosition: target->rect.anchoredPosition = {v.r, v.g}; break;
      case TrackProperty::Scale: target->rect.scale = {v.r, v.g, v.b}; break;
      case TrackProperty::Active: target->setActive(v.r > 0.5f); break;
    }
  }
}

namespace {

// Moves a clip on by dt and applies it; false once a clip that does not loop has ended.
bool run(const AnimationClip& clip, SceneObject& root, float& time, float dt) {
  // The time moves before sampling, so the first frame after `play` shows the pose at dt, not at
  // 0.
  time += dt;
  bool more = true;
  float at = time;
  // `time` itself keeps growing and only the sampled time wraps: 2.5 s in a 1 s loop shows 0.5 s.
  // Infinity has no remainder, so `finish` must take the other branch, as must a loop of zero
  // length.
  if (clip.loop && clip.duration > 0 && std::isfinite(time)) {
    at = std::fmod(time, clip.duration);
  } else if (time >= clip.duration) {
    // Clamped so that a long step still leaves the objects exactly in the clip's last pose.
    at = clip.duration;
    more = false;
  }
  applyClip(clip, root, at);
  return more;
}

}  // namespace

namespace {

// Loads, parses and caches one resource; a failure is cached too, so that it is logged once.
template <class T, class Parse>
std::shared_ptr<const T> cached(std::map<std::string, std::shared_ptr<const T>, std::less<>>& cache,
                                Resources& resources, const std::string& name, const char* what,
                                Parse parse) {
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<const T> loaded;
  if (auto text = resources.load(name, ResourceKind::Json)) {
    auto parsed = parse(*text, name + ".json");
    if (auto* value = std::get_if<T>(&parsed))
      loaded = std::make_shared<const T>(std::move(*value));
    else logError(std::get<AnimationError>(parsed).message);
  } else {
    logError(std::string(what) + " \"" + name + "\" not found");
  }
  // A null pointer is stored for a failure too; without it an animator whose controller cannot be
  // loaded would retry and log on each advance.
  cache.emplace(name, loaded);
  return loaded;
}

}  // namespace

std::shared_ptr<const AnimatorController> Animations::controller(const std::string& name) {
  return cached(controllers_, resources_, name, "animator controller", parseAnimatorController);
}

std::shared_ptr<const AnimationClip> Animations::clip(const std::string& resourceName) {
  // "ui/fade" gives the clip name "fade", while the cache key stays the full path, so clips of the
  // same name in different folders do not collide.
  const auto slash = resourceName.rfind('/');
  const std::string clipName =
      slash == std::string::npos ? resourceName : resourceName.substr(slash + 1);
  return cached(clips_, resources_, resourceName, "animation clip",
                [&](std::string_view text, std::string_view file) {
                  return parseAnimationClip(text, file, clipName);
                });
}

void Animations::advanceObject(SceneObject& o, float dt) {
  if (Animator* a = o.animator(); a && a->enabled) {
    if (!a->controller && !a->controllerName.empty()) {
      a->controller = controller(a->controllerName);
      // The default state starts only when no state was named, so a `play` made before the
      // controller was loaded is kept.
      if (a->controller && a->state.empty() && !a->controller->defaultState.empty())
        a->play(a->controller->defaultState);
    }
    if (a->playing && a->controller) {
      const AnimationClip* state = a->controller->find(a->state);
      if (!state) {
        logError("animator of \"" + o.name() + "\": no state \"" + a->state + "\" in " +
                 a->controllerName);
        // Stopping here keeps the error from being logged again on the next advance.
        a->playing = false;
      } else {
        a->playing = run(*state, o, a->time, dt);
      }
    }
  }
  // This runs after the animator, so where both drive the same property of an object the legacy
  // clip's value stays.
  if (LegacyAnimation* l = o.legacyAnimation(); l && !l->playing.empty()) {
    if (!l->clip) {
      // A clip matches by its whole name or by its last path part: "fade" finds "ui/fade" but not
      // "ui/crossfade", because the character before the match must be "/".
      auto named =
          std::find_if(l->clipNames.begin(), l->clipNames.end(), [&](const std::string& n) {
            return n == l->playing || (n.size() > l->playing.size() && n.ends_with(l->playing) &&
                                       n[n.size() - l->playing.size() - 1] == '/');
          });
      if (named != l->clipNames.end()) l->clip = clip(*named);
      if (!l->clip) {
        // Only an unlisted name is logged here; a listed clip that failed to load was already
        // reported by `cached`.
        if (named == l->clipNames.end())
          logError("\"" + o.name() + "\" has no animation clip \"" + l->playing + "\"");
        l->playing.clear();
        return;
      }
    }
    if (!run(*l->clip, o, l->time, dt)) l->playing.clear();
  }
}

void Animations::advance(const std::vector<SceneObject*>& objects, float dt) {
  // New mounts may hold other controllers and clips under the same names.
  if (generation_ != resources_.generation()) {
    // Objects that already hold a controller or clip keep it; only later look-ups read the new
    // resources.
    controllers_.clear();
    clips_.clear();
    generation_ = resources_.generation();
  }
  // An animation may hide objects (and so call game code): each is checked when its turn comes.
  for (SceneObject* o : objects)
    if (o->activeInHierarchy()) advanceObject(*o, dt);
}

bool Animations::busy(const SceneObject& o) {
  if (!o.activeInHierarchy()) return false;
  if (const Animator* a = o.animator(); a && a->enabled && a->playing) {
    // A state that cannot be looked up yet counts as busy, so an animation just requested is seen
    // before its first advance. A looping one does not count, since it would not end by itself.
    const AnimationClip* state = a->controller ? a->controller->find(a->state) : nullptr;
    if (!state || !state->loop) return true;
  }
  if (const LegacyAnimation* l = o.legacyAnimation(); l && !l->playing.empty())
    return !l->clip || !l->clip->loop;
  return false;
}

void Animations::releaseUnused() {
  // A count of 1 means that only the cache holds the entry. Remembered failures are null pointers
  // with a count of 0, so they stay and are not loaded or logged again.
  std::erase_if(controllers_, [](const auto& e) { return e.second.use_count() == 1; });
  std::erase_if(clips_, [](const auto& e) { return e.second.use_count() == 1; });
}

}  // namespace plat
