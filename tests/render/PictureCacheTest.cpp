/*
 * Checks how the picture cache turns a picture name and a pixel size into a texture. The fixture
 * renders in software to a 64 × 64 surface, so no window is needed and pixels can be read straight
 * from memory. Between beginDraw and endDraw the cache may answer with a texture of an earlier
 * size while things move; the step tests follow that across successive draws. Prefetching prepares
 * whole pictures or parts of very large ones, which the later requests must then find.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <utility>

#include "platform/sdl/PictureCache.h"

namespace {

struct CacheFixture : ::testing::Test {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  plat::Resources resources;
  std::unique_ptr<plat::PictureCache> cache;

  CacheFixture() {
    resources.mount(KS_TEST_DATA_DIR "/render");
    cache = std::make_unique<plat::PictureCache>(renderer, resources);
  }
  // The order is fixed: textures belong to the renderer, so the cache goes first, and the renderer
  // draws on the surface, so that goes last.
  ~CacheFixture() override {
    cache.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
  }
  // Gives the size of the texture itself, which can differ from the size asked for, or {0, 0} if
  // there is no texture.
  std::pair<int, int> draw(const char* name, int w, int h) {
    auto drawable = cache->get(name, w, h);
    int tw = 0, th = 0;
    if (drawable.texture) SDL_QueryTexture(drawable.texture, nullptr, nullptr, &tw, &th);
    return {tw, th};
  }
  using Size = std::pair<int, int>;
};

TEST_F(CacheFixture, PicturesComeAtTheSizeTheyAreDrawn) {
  EXPECT_EQ(cache->naturalSize("pictures/face"), (Size{300, 500}));
  EXPECT_EQ(draw("pictures/face", 150, 250), (Size{150, 250}));
  EXPECT_EQ(draw("pictures/dot", 20, 30), (Size{20, 30}));
  EXPECT_TRUE(cache->get("pictures/bg", 768, 1148).opaque) << "an SVG without transparency";
  EXPECT_FALSE(cache->get("pictures/dot", 64, 64).opaque);
  EXPECT_FALSE(cache->get("pictures/absent", 10, 10).texture);
  EXPECT_FALSE(cache->naturalSize("pictures/absent"));
}

TEST_F(CacheFixture, PrefetchedPicturesAreReadyAtTheirSizes) {
  const std::string face = "pictures/face", bg = "pictures/bg", absent = "pictures/absent";
  // A picture listed twice and one that does not exist must not disturb the rest. The requests
  // hold pointers to the names, so these are variables that outlive the call.
  cache->prefetch({{&face, 150, 250}, {&bg, 384, 574}, {&face, 150, 250}, {&absent, 5, 5}});
  SDL_Texture* first = cache->get(face, 150, 250).texture;
  EXPECT_EQ(draw("pictures/face", 150, 250), (Size{150, 250}));
  EXPECT_EQ(draw("pictures/bg", 384, 574), (Size{384, 574}));
  EXPECT_EQ(cache->get(face, 150, 250).texture, first) << "one texture per picture and size";
}

TEST_F(CacheFixture, SizeThatChangesEveryDrawScalesTheLastTextureUntilItSettles) {
  struct Step {
    bool moving;
    int size;
    int expected;
    bool approximated;
  };
  // A size counts as settled when it equals that of the draw before: the first 140 follows 120 and
  // still gets the 100 px texture, the second follows 140 and gets an exact one.
  const Step steps[] = {
      {true, 100, 100, false},                            // First draw: exact.
      {true, 120, 100, true},                             // Growing: the last texture stands in.
      {true, 140, 100, true},   {true, 140, 140, false},  // Held still for a draw: exact.
      {false, 160, 160, false},                           // Nothing moves: always exact.
  };
  for (const auto& step : steps) {
    cache->beginDraw(step.moving);
    EXPECT_EQ(draw("pictures/face", step.size, step.size), (Size{step.expected, step.expected}))
        << step.size;
    EXPECT_EQ(cache->takeApproximated(), step.approximated) << step.size;
    cache->endDraw();
  }
}

TEST_F(CacheFixture, APictureAskedForTwiceInOneMovingDrawStillStandsIn) {
  // The drawer asks once to see whether the picture hides what lies under it, then to draw it.
  for (int size : {100, 120, 140}) {
    cache->beginDraw(true);
    // The second request repeats the size of the first, yet must not count as settled: sizes are
    // compared between draws, not between calls. At 120 and 140 the texture of 100 therefore
    // stands in both times.
    EXPECT_EQ(draw("pictures/face", size, size), (Size{100, 100})) << size;
    EXPECT_EQ(draw("pictures/face", size, size), (Size{100, 100})) << size;
    cache->endDraw();
  }
}

TEST_F(CacheFixture, VectorArtLargerThanATextureComesInExactParts) {
  EXPECT_TRUE(cache->wantsTiles("pictures/quarters", 9000, 9000));
  EXPECT_FALSE(cache->wantsTiles("pictures/quarters", 4000, 4000)) << "one texture holds it";
  EXPECT_FALSE(cache->wantsTiles("pictures/half", 9000, 9000)) << "a PNG has no parts";
  // The 64 px part around the centre of the picture drawn at 9000 px: its four quarters meet in
  // the middle of the part.
  const SDL_Rect part{4500 - 32, 4500 - 32, 64, 64};
  cache->prefetchTiles("pictures/quarters", 9000, 9000, {part, {0, 0, 16, 16}});
  auto drawable = cache->tile("pictures/quarters", 9000, 9000, part);
  ASSERT_TRUE(drawable.texture);
  EXPECT_TRUE(drawable.opaque);
  // The part is as large as the target, so the copy is not scaled and the picture's centre falls
  // between pixels 31 and 32.
  SDL_RenderCopy(renderer, drawable.texture, nullptr, nullptr);
  // The pitch counts bytes, so the row is found on a byte pointer before the cast to pixels; the
  // mask drops the unused top byte.
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(target->pixels) +
                                           y * target->pitch)[x] &
           0xffffff;
  };
  EXPECT_EQ(pixel(30, 30), 0xff0000u);
  EXPECT_EQ(pixel(33, 30), 0x0000ffu);
  EXPECT_EQ(pixel(30, 33), 0x00ff00u);
  EXPECT_EQ(pixel(33, 33), 0xffff00u);
  EXPECT_EQ(cache->tile("pictures/quarters", 9000, 9000, part).texture, drawable.texture)
      << "a part is rasterised once";
}

}  // namespace
