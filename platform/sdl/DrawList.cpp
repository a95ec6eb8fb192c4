/*
 * Turns the active objects of a world into a flat list of draw items in screen pixels, and hashes
 * that list so that frames can be compared. buildDrawList derives a canvas-to-pixel mapping from
 * the world, sets the clip and stage rects, then walks the scene roots depth first, appending
 * items in painting order. Items hold pointers into the scene's objects rather than copies, so the
 * list must be used, signatures included, while those objects still exist.
 */
#include "platform/sdl/DrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"

namespace plat {
namespace {

// Canvas units (origin at the canvas centre, y up) to screen pixels (origin upper left, y down),
// read off the world's own screen-to-canvas mapping so that both always agree.
class CanvasMapping {
 public:
  CanvasMapping(const World& world, int width, int height) : height_(static_cast<float>(height)) {
    Vec2 low = world.screenToCanvas({0, 0});
    Vec2 high = world.screenToCanvas({static_cast<float>(width), height_});
    origin_ = low;
    // An axis with no extent gets scale 0 instead of a division by zero; usable() then fails and
    // buildDrawList adds no items.
    scaleX_ = high.x != low.x ? static_cast<float>(width) / (high.x - low.x) : 0;
    scaleY_ = high.y != low.y ? height_ / (high.y - low.y) : 0;
  }
  bool usable() const { return scaleX_ > 0 && scaleY_ > 0; }
  float pixelsPerUnit() const { return scaleY_; }
  float x(float canvasX) const { return (canvasX - origin_.x) * scaleX_; }
  // origin_.y is the canvas height at the bottom of the screen, so the result is subtracted from
  // the screen height. With 720 pixels for canvas y -540 to 540, scaleY_ is 2/3: y(540) gives 0
  // and y(-540) gives 720.
  float y(float canvasY) const { return height_ - (canvasY - origin_.y) * scaleY_; }

 private:
  float height_;
  Vec2 origin_;
  float scaleX_ = 0, scaleY_ = 0;
};

int snap(float v) { return static_cast<int>(std::lround(v)); }

class Builder {
 public:
  Builder(const World& world, const CanvasMapping& map, ParticleField& particles,
          const PictureSizer& pictureSize, DrawList& list)
      : world_(world), map_(map), field_(particles), pictureSize_(pictureSize), list_(list) {}

  // Appends the object's own items, then its children's, so children paint over their parent. An
  // inactive or destroyed object drops its whole subtree. Scale is multiplied down the tree
  // because mirroring and the sizes of sprites and text depend on all ancestors.
  void visit(const SceneObject& object, Vec2 parentScale) {
    if (!object.activeSelf() || object.destroyed()) return;
    Vec2 scale{parentScale.x * object.rect.scale.x, parentScale.y * object.rect.scale.y};
    auto [low, high] = world_.canvasRect(object);
    DrawItem box;
    float left = map_.x(low.x), right = map_.x(high.x);
    float top = map_.y(high.y), bottom = map_.y(low.y);
    // The rect comes back ordered; mirroring shows only in the sign of the scale.
    box.flipX = scale.x < 0;
    box.flipY = scale.y < 0;
    box.x = snap(std::fmin(left, right));
    box.y = snap(std::fmin(top, bottom));
    // The size is the difference of the snapped edges, not a rounded width, so boxes that share an
    // edge meet without gap or overlap. Edges 10.4 and 20.6 become 10 and 21, giving width 11,
    // where rounding 10.2 would give 10.
    box.width = snap(std::fmax(left, right)) - box.x;
    box.height = snap(std::fmax(top, bottom)) - box.y;

    if (const Image* image = object.image(); image && image->color.a > 0) {
      DrawItem item = box;
      item.kind = image->picture.empty() ? DrawKind::Fill : DrawKind::Picture;
      item.picture = &image->picture;
      item.color = image->color;
      list_.items.push_back(item);
    }
    if (const SpriteRenderer* sprite = object.sprite(); sprite && sprite->color.a > 0)
      addSprite(object, *sprite, low, high, scale);
    if (const Text* text = object.text(); text && !text->text.empty() && text->color.a > 0) {
      DrawItem item = box;
      item.kind = DrawKind::Text;
      item.object = &object;
      item.text = text;
      // The absolute value keeps the font size positive under a mirrored scale; the mirroring
      // itself stays in flipY.
      item.fontScale = map_.pixelsPerUnit() * std::fabs(scale.y);
      list_.items.push_back(item);
    }
    if (const ParticleSystem* system = object.particles()) addParticles(object, *system, low, high);
    for (const auto& child : object.children()) visit(*child, scale);
  }

 private:
  static Vec2 pivotPoint(const SceneObject& object, Vec2 low, Vec2 high) {
    return {low.x + (high.x - low.x) * object.rect.pivot.x,
            low.y + (high.y - low.y) * object.rect.pivot.y};
  }

  // A sprite ignores the size of its object's rect: the picture's own pixel size counts as canvas
  // units, is multiplied by the scale and centred on the pivot point. Without a known size nothing
  // is added.
  void addSprite(const SceneObject& object, const SpriteRenderer& sprite, Vec2 low, Vec2 high,
                 Vec2 scale) {
    auto size = pictureSize_(sprite.picture);
    if (!size) return;
    Vec2 at = pivotPoint(object, low, high);
    float halfW = static_cast<float>(size->first) * scale.x * 0.5f;
    float halfH = static_cast<float>(size->second) * scale.y * 0.5f;
    // A negative scale makes the half sizes negative and swaps the edges, hence the fmin and fmax
    // below.
    float left = map_.x(at.x - halfW), right = map_.x(at.x + halfW);
    float top = map_.y(at.y + halfH), bottom = map_.y(at.y - halfH);
    DrawItem item;
    item.kind = DrawKind::Picture;
    item.picture = &sprite.picture;
    item.color = sprite.color;
    // Two mirrorings cancel: a flipped sprite under a negative x scale is drawn unflipped.
    item.flipX = (scale.x < 0) != sprite.flipX;
    item.flipY = scale.y < 0;
    item.x = snap(std::fmin(left, right));
    item.y = snap(std::fmin(top, bottom));
    item.width = snap(std::fmax(left, right)) - item.x;
    item.height = snap(std::fmax(top, bottom)) - item.y;
    list_.items.push_back(item);
  }

  void addParticles(const SceneObject& object, const ParticleSystem& system, Vec2 low, Vec2 high) {
    alive_.clear();
    field_.collect(object, system, world_.frameNumber(), pivotPoint(object, low, high), alive_);
    for (const Particle& p : alive_) {
      DrawItem item;
      item.kind = system.picture.empty() ? DrawKind::Dot : DrawKind::Picture;
      item.picture = &system.picture;
      item.color = p.color;
      // Particle positions and sizes are in canvas units, and the object's scale is not applied to
      // them here.
      float half = p.size * 0.5f;
      item.x = snap(map_.x(p.position.x - half));
      item.y = snap(map_.y(p.position.y + half));
      item.width = snap(map_.x(p.position.x + half)) - item.x;
      item.height = snap(map_.y(p.position.y - half)) - item.y;
      list_.items.push_back(item);
    }
  }

  const World& world_;
  const CanvasMapping& map_;
  ParticleField& field_;
  const PictureSizer& pictureSize_;
  DrawList& list_;
  std::vector<Particle> alive_;
};

class Hash {
 public:
  void add(const void* data, size_t size) {
    auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * 0x100000001b3ull;
  }
  // Hashes the raw bytes of the value, so pass only scalars: padding in a struct would add
  // arbitrary bytes, and a pointer would hash its address. That is why colours are added channel
  // by channel.
  template <class T>
  void add(const T& value) {
    add(&value, sizeof value);
  }
  void add(const std::string& s) {
    // The length goes first so that neighbouring strings cannot run together: "ab", "c" and "a",
    // "bc" hash differently.
    add(s.size());
    add(s.data(), s.size());
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace

// Picture names and text are hashed by content, not by pointer, so an edit made in place changes
// the signature. A new field that affects pixels must be added here, or its change will not be
// redrawn.
std::uint64_t itemSignature(const DrawItem& item) {
  Hash h;
  h.add(item.kind);
  h.add(item.x), h.add(item.y), h.add(item.width), h.add(item.height);
  h.add(item.color.r), h.add(item.color.g), h.add(item.color.b), h.add(item.color.a);
  h.add(item.flipX), h.add(item.flipY);
  if (item.picture) h.add(*item.picture);
  if (const Text* t = item.text) {
    h.add(t->text);
    h.add(t->color.r), h.add(t->color.g), h.add(t->color.b), h.add(t->color.a);
    h.add(t->richText), h.add(t->fontSize), h.add(t->lineSpacing), h.add(t->alignment),
        h.add(t->wrap), h.add(item.fontScale);
  }
  return h.value();
}

std::uint64_t DrawList::signature(std::vector<std::uint64_t>& itemSignatures) const {
  Hash h;
  h.add(screenWidth), h.add(screenHeight), h.add(clipX), h.add(clipY), h.add(clipWidth),
      h.add(clipHeight);
  // Entry i belongs to items[i]; FrameDrawer compares these signatures with the previous draw's by
  // index.
  itemSignatures.clear();
  for (const DrawItem& item : items) {
    itemSignatures.push_back(itemSignature(item));
    h.add(itemSignatures.back());
  }
  return h.value();
}

void buildDrawList(const World& world, int screenWidth, int screenHeight, ParticleField& particles,
                   const PictureSizer& pictureSize, DrawList& list) {
  list.items.clear();
  list.screenWidth = screenWidth;
  list.screenHeight = screenHeight;
  // Zeroed up front so that an unusable mapping leaves empty clip and stage areas.
  list.clipWidth = list.clipHeight = 0;
  list.stageWidth = list.stageHeight = 0;
  CanvasMapping map(world, screenWidth, screenHeight);
  if (map.usable()) {
    Vec2 canvas = world.canvasSize();
    // The canvas is centred on the origin, so its edges lie at plus and minus half its size; the
    // top edge is the positive y one.
    list.clipX = std::max(0, snap(map.x(-canvas.x / 2)));
    list.clipY = std::max(0, snap(map.y(canvas.y / 2)));
    list.clipWidth = std::min(screenWidth, snap(map.x(canvas.x / 2))) - list.clipX;
    list.clipHeight = std::min(screenHeight, snap(map.y(-canvas.y / 2))) - list.clipY;
    const Vec2 stage = world.referenceSize();
    // The stage is clamped to the clip rect. On a 2000 pixel wide screen at scale 1, with a 2000
    // unit canvas and a 1600 unit reference width, stageX is 200 and stageWidth 1600.
    list.stageX = std::max(list.clipX, snap(map.x(-stage.x / 2)));
    list.stageY = std::max(list.clipY, snap(map.y(stage.y / 2)));
    list.stageWidth = std::min(list.clipX + list.clipWidth, snap(map.x(stage.x / 2))) - list.stageX;
    list.stageHeight =
        std::min(list.clipY + list.clipHeight, snap(map.y(-stage.y / 2))) - list.stageY;
    Builder builder(world, map, particles, pictureSize, list);
    for (const auto& root : world.roots()) builder.visit(*root, {1, 1});
    // Persistent roots come last, so they paint over the scene's own objects.
    for (const auto& root : world.persistentRoots()) builder.visit(*root, {1, 1});
  }
  particles.sweep();
}

}  // namespace plat
