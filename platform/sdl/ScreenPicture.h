#pragma once
// A small picture of what the renderer shows: its last drawn frame, scaled down, as PNG bytes.

#include <SDL2/SDL.h>

#include <optional>
#include <string>

namespace plat {

/// The renderer's frame scaled to `width` pixels wide (the height keeps the frame's shape);
/// nothing, with a logged error, when it cannot be read or encoded.
std::optional<std::string> screenPicturePng(SDL_Renderer* renderer, int width);

}  // namespace plat
