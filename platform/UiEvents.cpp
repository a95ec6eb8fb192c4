#include "platform/World.h"

namespace plat {

void World::dispatchUiEvents() {}

}  // namespace plat
