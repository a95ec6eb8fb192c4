#pragma once
// A finger for synthetic input (autoplay, scripted input): it writes presses, moves and releases
// of the primary pointer into a frame's input snapshot, as the backend would for a real touch.
// Positions are screen pixels with the origin at the lower left. Main thread only.

#include "platform/Input.h"
#include "platform/Math.h"

namespace plat {

class World;
class SceneObject;

/// The screen point at the centre of an object's rect, as the world would map it back.
Vec2 screenCentre(const World& world, const SceneObject& object);

/// The pointer goes down at `at` during this frame.
void pressPointer(InputSnapshot& input, Vec2 at);
/// The pointer, down, is at `at` now (a hold or a drag).
void movePointer(InputSnapshot& input, Vec2 at);
/// The pointer goes up at `at` during this frame.
void releasePointer(InputSnapshot& input, Vec2 at);

}  // namespace plat
