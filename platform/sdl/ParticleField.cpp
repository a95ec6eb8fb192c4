/*
 * Recomputes the particles on each call instead of storing them: the map holds just the play state
 * of each object's emitter, and a particle's age, path and fade follow from its index. Collect
 * marks the emitters it meets and sweep drops the unmarked ones, so sweep belongs after a frame's
 * collect calls.
 */
#include "platform/sdl/ParticleField.h"

#include <algorithm>
#include <cmath>

namespace plat {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kMostAlive = 1000;

std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

float unit(std::uint64_t bits) {
  // The 24 bits kept fit a float exactly, so the result stays below 1.
  return static_cast<float>(bits >> 40) / static_cast<float>(1 << 24);
}

}  // namespace

void ParticleField::collect(const SceneObject& object, const ParticleSystem& system,
                            std::uint64_t frame, Vec2 origin, std::vector<Particle>& out) {
  auto [it, added] = emitters_.try_emplace(&object);
  Emitter& e = it->second;
  e.seen = true;
  if (added) {
    e.start = frame;
    if (!system.playing && !system.playOnAwake) e.stop = frame;
  } else if (system.playing && !e.playing) {
    e.start = frame;  // Played again: a fresh burst.
    e.stop = UINT64_MAX;
  } else if (!system.playing && e.playing) {
    e.stop = frame;
  }
  e.playing = system.playing;
  // Comes after the state update, so starts and stops register even at zero rate; it also guards
  // the divisions below.
  if (system.rate <= 0 || system.lifetime <= 0) return;

  float now = static_cast<float>(frame - e.start) * kFrameSeconds;
  // Births end at the stop frame while ages run on with `now`, so particles already out finish
  // their flight.
  float stop = e.stop == UINT64_MAX ? now : static_cast<float>(e.stop - e.start) * kFrameSeconds;
  auto last = static_cast<std::int64_t>(std::floor(std::min(now, stop) * system.rate));
  // At rate 10, lifetime 2 and now 3 s, indices 10 to 30 are tried; index 10 has reached age 2 and
  // is skipped.
  auto first = std::max<std::int64_t>(
      0, static_cast<std::int64_t>(std::ceil((now - system.lifetime) * system.rate)));
  first = std::max(first, last - kMostAlive);
  for (std::int64_t i = first; i <= last; ++i) {
    float age = now - static_cast<float>(i) / system.rate;
    if (age < 0 || age >= system.lifetime) continue;
    std::uint64_t h = mix(static_cast<std::uint64_t>(i));
    float angle = unit(h) * 6.2831853f;
    // A second hash keeps speed independent of angle.
    float speed = system.speed * (0.5f + 0.5f * unit(mix(h)));
    Particle p;
    p.position = {origin.x + std::cos(angle) * speed * age,
                  origin.y + std::sin(angle) * speed * age};
    p.size = system.size;
    p.color = system.color;
    p.color.a *= 1.0f - age / system.lifetime;
    out.push_back(p);
  }
}

void ParticleField::sweep() {
  for (auto it = emitters_.begin(); it != emitters_.end();) {
    if (!it->second.seen) {
      it = emitters_.erase(it);
    } else {
      // Unless collect marks it again, the next sweep erases it.
      it->second.seen = false;
      ++it;
    }
  }
}

}  // namespace plat
