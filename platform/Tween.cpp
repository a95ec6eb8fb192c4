#include "platform/Tween.h"

namespace plat {

Tweens::Tweens() = default;
Tweens::~Tweens() = default;
void Tweens::advance(float) {}
void Tweens::endOwnedBy(const SceneObject&) {}
std::size_t Tweens::running() const { return 0; }

}  // namespace plat
