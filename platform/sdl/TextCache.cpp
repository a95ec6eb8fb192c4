/*
 * Keeps one painted text per scene object, found by the object's address, and paints again when
 * the key differs. get marks the entries it serves; sweep frees the unmarked ones and clears the
 * other marks, so it belongs after a draw's last get.
 */
#include "platform/sdl/TextCache.h"

#include <algorithm>

namespace plat {

bool TextCache::Key::operator==(const Key& o) const {
  return text.text == o.text.text && text.color == o.text.color &&
         text.richText == o.text.richText && text.fontSize == o.text.fontSize &&
         text.lineSpacing == o.text.lineSpacing && text.alignment == o.text.alignment &&
         text.wrap == o.text.wrap && width == o.width && height == o.height &&
         fontScale == o.fontScale;
}

TextCache::~TextCache() {
  for (auto& [owner, entry] : entries_) SDL_DestroyTexture(entry.texture);
}

std::size_t TextCache::textureCount() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                [](const auto& e) { return e.second.texture; }));
}

TextCache::Drawable TextCache::get(const SceneObject& owner, const Text& text, const SDL_Rect& box,
                                   float fontScale) {
  // The box position is not part of the key: it is added to the stored offsets on return, so text
  // that only moves is not painted again.
  Key key{text, box.w, box.h, fontScale};
  Entry& entry = entries_[&owner];
  entry.used = true;
  if (!entry.painted || !(entry.key == key)) {
    SDL_DestroyTexture(entry.texture);
    // The fresh entry starts with used set, so the mark made above is not lost.
    entry = Entry{std::move(key)};
    // Set even if no surface comes back, so such a text is not tried again until its key changes.
    entry.painted = true;
    ++paints_;
    PaintedText painted =
        painter_.paint(text, fontScale, static_cast<float>(box.w), static_cast<float>(box.h));
    if (painted.surface) {
      entry.texture = SDL_CreateTextureFromSurface(renderer_, painted.surface);
      entry.offsetX = painted.offsetX;
      entry.offsetY = painted.offsetY;
      entry.width = painted.surface->w;
      entry.height = painted.surface->h;
      SDL_FreeSurface(painted.surface);
      if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    }
  }
  return {entry.texture, {box.x + entry.offsetX, box.y + entry.offsetY, entry.width, entry.height}};
}

void TextCache::sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.used) {
      SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace plat
