#pragma once
// One texture per text element on screen, drawn again only when its string, style or box
// changes (the dialogue text grows once per stage tick; everything else stays). Textures of
// elements that left the screen are freed after each draw. Main thread only.

#include <SDL2/SDL.h>

#include <string>
#include <unordered_map>

#include "platform/Scene.h"
#include "platform/sdl/TextPainter.h"

namespace plat {

class TextCache {
 public:
  TextCache(SDL_Renderer* renderer, TextPainter& painter)
      : renderer_(renderer), painter_(painter) {}
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  struct Drawable {
    SDL_Texture* texture = nullptr;
    SDL_Rect rect{};  ///< Where the texture goes, pixels.
  };
  /// The texture of `text` on `owner`, laid out in `box` at `fontScale` pixels per unit.
  Drawable get(const SceneObject& owner, const Text& text, const SDL_Rect& box, float fontScale);
  /// Frees the textures of elements `get` was not asked for since the last call.
  void sweep();

  /// How many times a text was laid out and drawn (tests and benchmarks read it).
  int paints() const { return paints_; }
  std::size_t textureCount() const;

 private:
  struct Key {
    Text text;
    int width = 0, height = 0;
    float fontScale = 0;
    bool operator==(const Key& o) const;
  };
  struct Entry {
    Key key;
    SDL_Texture* texture = nullptr;
    int offsetX = 0, offsetY = 0, width = 0, height = 0;
    bool painted = false;
    bool used = true;
  };

  SDL_Renderer* renderer_;
  TextPainter& painter_;
  std::unordered_map<const SceneObject*, Entry> entries_;
  int paints_ = 0;
};

}  // namespace plat
