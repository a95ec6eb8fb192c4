#include "platform/Scene.h"

namespace plat {

void Animator::play(std::string_view stateName) {
  state = std::string(stateName);
  time = 0;
  ++plays;
}

void LegacyAnimation::play(std::string_view clipName) {
  playing = std::string(clipName);
  time = 0;
  ++plays;
}

}  // namespace plat
