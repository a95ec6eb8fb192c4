// The splash: it creates the system data and the content manager, takes the manager after 1.5 s
// and requests the title once at 3 s, whatever the frame length.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "content/PersistAsset.h"
#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "scene/SplashAnim.h"
#include "tests/scene/AssetWorld.h"

namespace {

struct SplashRun {
  int bundleFrame = -1;  ///< The frame (from 1) in which the manager was taken.
  int titleFrame = -1;   ///< The frame in which "Title" was requested.
  float before = 0;      ///< The splash's time before and after those frames.
  float afterBundle = 0, beforeTitle = 0, afterTitle = 0;
  int loads = 0;  ///< Scene loads after the splash itself.
};

SplashRun PlaySplash(float dt, int frames) {
  AssetWorld assets;
  plat::World& world = assets.world;
  SplashRun run;
  EXPECT_TRUE(world.loadSceneNow("Splash"));
  world.setSceneObserver([&] { ++run.loads; });
  SplashAnim* splash = world.find("Splash")->behaviour<SplashAnim>();
  for (int frame = 1; frame <= frames; ++frame) {
    if (world.sceneName() != "Splash") {
      world.runFrame(dt, {});
      continue;
    }
    const float before = splash->deltaTime;
    const bool hadBundle = splash->Bundle != nullptr;
    EXPECT_FALSE(splash->idle());
    world.runFrame(dt, {});
    if (frame == 1) {
      EXPECT_NE(PersistAsset::registered(), nullptr) << "made at start";
      Save::Instance();  // made at start, or this aborts
      EXPECT_FALSE(plat::diagnosticLogEnabled());
    }
    if (world.sceneName() == "Title") {
      run.titleFrame = frame;
      run.beforeTitle = before;
      run.afterTitle = before + dt;
    } else if (!hadBundle && splash->Bundle) {
      EXPECT_EQ(splash->Bundle, PersistAsset::registered());
      run.bundleFrame = frame;
      run.before = before;
      run.afterBundle = splash->deltaTime;
    }
  }
  return run;
}

TEST(Splash, SixtyFramesASecondTakeTheManagerPast1_5AndTheTitleAt3) {
  const SplashRun run = PlaySplash(1.0f / 60, 400);
  ASSERT_GT(run.bundleFrame, 0);
  EXPECT_LE(run.before, 1.5f);
  EXPECT_GT(run.afterBundle, 1.5f);
  EXPECT_NEAR(run.bundleFrame, 90, 1);
  ASSERT_GT(run.titleFrame, 0);
  EXPECT_LT(run.beforeTitle, 3.0f);
  EXPECT_GE(run.afterTitle, 3.0f);
  EXPECT_NEAR(run.titleFrame, 180, 1);
  EXPECT_EQ(run.loads, 1) << "the title is requested once";
}

TEST(Splash, LongFramesStillReachTheTitle) {
  // 0.7 s frames pass 1.5 s at 2.1 s, beyond the half-second window of the first design.
  const SplashRun run = PlaySplash(0.7f, 20);
  EXPECT_EQ(run.bundleFrame, 3);
  EXPECT_EQ(run.titleFrame, 5);
  EXPECT_EQ(run.loads, 1);
  // One frame longer than the whole timeline takes both steps at once.
  const SplashRun single = PlaySplash(4.0f, 3);
  EXPECT_EQ(single.titleFrame, 1);
  EXPECT_EQ(single.loads, 1);
}

}  // namespace
