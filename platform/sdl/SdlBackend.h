#pragma once
// The SDL2 backend: a window when a display is available, else (or with `headless`) the
// software renderer into an offscreen surface.

#include <memory>

#include "platform/Backend.h"

namespace plat {

/// nullptr (and a logged error) when SDL cannot start.
std::unique_ptr<Backend> createSdlBackend(const BackendOptions& options);

}  // namespace plat
