#pragma once
// The SDL2 backend: a window, or with `headless` the software renderer into an offscreen
// surface. Without `headless` there is no fallback: no display means no backend.

#include <memory>
#include <string>

#include "platform/Backend.h"

namespace plat {

/// nullptr when SDL cannot start, or without `headless` when no window can be opened; the reason
/// goes to `error`, or to the error log when `error` is null.
std::unique_ptr<Backend> createSdlBackend(const BackendOptions& options,
                                          std::string* error = nullptr);

}  // namespace plat
