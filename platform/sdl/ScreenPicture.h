#pragma once
// A small picture of what the renderer shows: the game's part of its last drawn frame, scaled
// down, as PNG bytes.

#include <SDL2/SDL.h>

#include <optional>
#include <string>

namespace plat {

/// `area` of the renderer's frame (the game, without the black bars of a window of another
/// shape; the whole frame when it is empty or reaches outside) scaled to `width` pixels wide,
/// the height keeping its shape; nothing, with a logged error, when it cannot be read or encoded.
std::optional<std::string> screenPicturePng(SDL_Renderer* renderer, const SDL_Rect& area,
                                            int width);

}  // namespace plat
