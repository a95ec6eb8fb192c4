#pragma once
// What one frame draws, in screen pixels: the world's active objects in sibling order (parents
// before children), each image, sprite, text and particle as one item, clipped to the canvas.
// Building it is cheap and touches no pixels; two frames with the same signature look the same,
// which is how the backend skips frames where nothing changed, and items whose signatures
// differ are the only ones whose area it draws again.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/sdl/ParticleField.h"

namespace plat {

class World;

enum class DrawKind { Fill, Picture, Text, Dot };

struct DrawItem {
  DrawKind kind = DrawKind::Fill;
  const std::string* picture = nullptr;  ///< Picture: the resource name.
  const SceneObject* object = nullptr;   ///< Text: the element's object (its cache slot).
  const Text* text = nullptr;
  int x = 0, y = 0, width = 0, height = 0;  ///< Pixels from the upper left, y down.
  Color color;
  bool flipX = false;
  bool flipY = false;
  float fontScale = 1;  ///< Text: pixels per canvas unit of font size.
};

struct DrawList {
  int screenWidth = 0, screenHeight = 0;
  int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;  ///< The canvas on screen.
  /// The reference resolution on screen: the game without the bars of a window of another shape.
  int stageX = 0, stageY = 0, stageWidth = 0, stageHeight = 0;
  std::vector<DrawItem> items;

  /// A hash of everything that decides the pixels; `itemSignatures` receives each item's own.
  std::uint64_t signature(std::vector<std::uint64_t>& itemSignatures) const;
};

/// A hash of everything about one item that decides its pixels.
std::uint64_t itemSignature(const DrawItem& item);

/// A picture's own size in pixels, or nothing when it is missing (sprites need it).
using PictureSizer = std::function<std::optional<std::pair<int, int>>(const std::string&)>;

/// Fills `list` (cleared first) with what `world` shows on a screen of that size.
void buildDrawList(const World& world, int screenWidth, int screenHeight, ParticleField& particles,
                   const PictureSizer& pictureSize, DrawList& list);

}  // namespace plat
