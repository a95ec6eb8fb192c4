#include "platform/sdl/SdlBackend.h"

#include "platform/Log.h"

namespace plat {

std::unique_ptr<Backend> createSdlBackend(const BackendOptions&) {
  logError("the SDL backend is not built yet; running without drawing");
  return nullptr;
}

}  // namespace plat
