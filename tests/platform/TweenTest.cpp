/*
 * Moves scene objects with the world's tweens in fixed time steps and checks where the objects
 * stand. The tests start tweens through the fixture, advance the clock frame by frame, then read
 * positions and the running or playing state. Positions on the way are compared with a tolerance,
 * but a finished tween must have reached its target exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestWorld.h"
#include "platform/Tween.h"

namespace {

using plat::Ease;
using plat::Vec3;

struct TweenWorld : kstest::TestWorld {
  plat::SceneObject& face = world.createObject("Face");
  plat::Tweens& tweens = world.tweens();
  void run(float seconds, float dt = 0.01f) {
    // The quotient is rounded, not truncated, so a float result just below a whole number does not
    // lose a frame. 0.3 s in steps of 0.1 s gives 3 frames.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) frame(dt);
  }
};

TEST(Tweens, EasesAtHalfTimeAndExactTargetAtTheEnd) {
  // Positions halfway through a move from 0 to 100: CubicIn gives 100 * 0.5^3 = 12.5, and SineIn
  // gives 100 * (1 - cos 45°) = 29.29.
  const std::pair<Ease, float> cases[] = {
      {Ease::Linear, 50},     {Ease::SineIn, 29.29f},   {Ease::SineOut, 70.71f},
      {Ease::SineInOut, 50},  {Ease::CubicIn, 12.5f},   {Ease::CubicOut, 87.5f},
      {Ease::CubicInOut, 50}, {Ease::BackOut, 108.77f},  // Overshoots, then settles.
  };
  for (auto [ease, half] : cases) {
    TweenWorld t;
    t.tweens.anchoredX(t.face, 100, 1, ease);
    // Steps of 0.25 s are exact in binary, so two land on half time and four on the full second
    // without rounding error.
    t.run(0.5f, 0.25f);
    EXPECT_NEAR(t.face.rect.anchoredPosition.x, half, 0.05f) << static_cast<int>(ease);
    t.run(0.5f, 0.25f);
    EXPECT_EQ(t.face.rect.anchoredPosition.x, 100);
    EXPECT_EQ(t.tweens.running(), 0u);
  }
  EXPECT_EQ(plat::Tweens::kDefaultEase, Ease::SineInOut);
}

TEST(Tweens, KillStopsWhereItStandsAndIsHarmlessOnceEnded) {
  TweenWorld t;
  auto h = t.tweens.anchoredY(t.face, 100, 1, Ease::Linear);
  t.run(0.3f, 0.1f);
  t.tweens.kill(h);
  const float stood = t.face.rect.anchoredPosition.y;
  EXPECT_NEAR(stood, 30, 0.01f);
  t.run(1);
  EXPECT_EQ(t.face.rect.anchoredPosition.y, stood);
  EXPECT_FALSE(t.tweens.playing(h));
  auto done = t.tweens.anchoredX(t.face, 5, 0.1f);
  t.run(0.2f);
  t.tweens.kill(done);
  t.tweens.kill(h);
  // An empty handle and a number this world never gave out must be ignored just like ended tweens.
  t.tweens.kill({});
  t.tweens.kill({12345});
  EXPECT_EQ(t.face.rect.anchoredPosition.x, 5);
}

TEST(Tweens, TweensEndWithTheirTarget) {
  TweenWorld t;
  auto& other = t.world.createObject("Other");
  t.tweens.anchoredX(t.face, 100, 1);
  auto kept = t.tweens.anchoredX(other, 100, 1);
  t.world.destroy(t.face);
  // No frame has run since the object was destroyed, so its tween must end at once, not at the
  // next update.
  EXPECT_EQ(t.tweens.running(), 1u);
  EXPECT_TRUE(t.tweens.playing(kept));
}

TEST(Tweens, SequencesJoinAndAppendAndStartFromWhereTheTargetStandsThen) {
  TweenWorld t;
  auto& second = t.world.createObject("Second");
  auto seq = t.tweens.sequence();
  t.tweens.append(seq, t.tweens.anchoredX(t.face, 100, 0.5f, Ease::Linear));
  t.tweens.join(seq, t.tweens.anchoredX(second, -100, 0.5f, Ease::Linear));  // Together.
  // Created while the face still stands at 0, this tween must read its start only when its turn
  // comes. At 0.75 s it is halfway from 100 to 0, hence 50.
  t.tweens.append(seq, t.tweens.anchoredX(t.face, 0, 0.5f, Ease::Linear));   // Then back.
  t.run(0.25f);
  EXPECT_NEAR(t.face.rect.anchoredPosition.x, 50, 0.01f);
  EXPECT_NEAR(second.rect.anchoredPosition.x, -50, 0.01f);
  t.run(0.5f);
  EXPECT_NEAR(t.face.rect.anchoredPosition.x, 50, 0.01f);  // Halfway back from 100.
  EXPECT_EQ(second.rect.anchoredPosition.x, -100);
  EXPECT_TRUE(t.tweens.playing(seq));
  // Killing the sequence must also end the tween it is playing, so nothing is left running.
  t.tweens.kill(seq);
  EXPECT_EQ(t.tweens.running(), 0u);
  EXPECT_FALSE(t.tweens.playing(seq));
}

TEST(Tweens, JumpHopsAndLandsOnItsLocalPosition) {
  TweenWorld t;
  t.tweens.jump(t.face, {40, -21, 0}, 25, 1, 0.5f, Ease::Linear);
  t.run(0.25f);
  EXPECT_NEAR(t.face.localPosition().x, 20, 0.01f);
  EXPECT_NEAR(t.face.localPosition().y, -10.5f + 25, 0.01f);  // The top of the hop.
  t.run(0.25f);
  EXPECT_EQ(t.face.localPosition(), (Vec3{40, -21, 0}));
}

TEST(Tweens, PathRunsThroughItsPointsAndEndsOnTheLast) {
  TweenWorld t;
  const std::array<Vec3, 3> points{Vec3{100, 0, 0}, Vec3{100, 100, 0}, Vec3{-84, 120, 0}};
  t.tweens.path(t.face, points, 1, Ease::Linear);
  float nearest = 1e9f;
  for (int i = 0; i < 100; ++i) {
    t.frame(0.01f);
    const Vec3 p = t.face.localPosition();
    // The moment of passing the middle point is not assumed; the smallest distance to (100, 100)
    // over all frames is kept instead.
    nearest = std::min(nearest, std::hypot(p.x - 100, p.y - 100));
  }
  EXPECT_LT(nearest, 3);  // Sampled every 1 % of the way, so a few units is the resolution.
  EXPECT_EQ(t.face.localPosition(), points[2]);
}

TEST(Tweens, LongTweensKeepTheirDuration) {
  TweenWorld t;
  t.tweens.anchoredX(t.face, 1000, 100, Ease::Linear);
  t.run(50, 0.5f);
  EXPECT_NEAR(t.face.rect.anchoredPosition.x, 500, 1);
  t.run(50, 0.5f);
  EXPECT_EQ(t.face.rect.anchoredPosition.x, 1000);
}

}  // namespace
