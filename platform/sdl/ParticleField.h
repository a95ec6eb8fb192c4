#pragma once
// The live particles of every particle system on screen. Emission is a pure function of the
// frames since the system started playing, so the same frames give the same particles: particle
// i is born at i / rate seconds, flies at a direction and speed drawn from a hash of i, and fades
// out over its lifetime. Frames count as 1/60 s. Main thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"

namespace plat {

struct Particle {
  Vec2 position;   ///< Canvas units.
  float size = 0;  ///< Canvas units.
  Color color;
};

class ParticleField {
 public:
  /// Appends the live particles of `system` (on `object`, emitting at `origin`) to `out`.
  void collect(const SceneObject& object, const ParticleSystem& system, std::uint64_t frame,
               Vec2 origin, std::vector<Particle>& out);
  /// Forgets the systems `collect` did not see since the last call (they left the screen).
  void sweep();

 private:
  struct Emitter {
    std::uint64_t start = 0;
    std::uint64_t stop = UINT64_MAX;  ///< Frame emission stopped, or never.
    bool playing = false;             ///< `playing` as last seen.
    bool seen = true;
  };
  std::unordered_map<const SceneObject*, Emitter> emitters_;
};

}  // namespace plat
