/*
 * Steps routines by hand with advance, without a world, and counts how far each coroutine has
 * come.
 */
#include "platform/Routine.h"

#include <gtest/gtest.h>

#include "platform/Scene.h"

namespace {

plat::Routine CountFrames(int& steps, float waitSeconds) {
  ++steps;
  co_await plat::NextFrame{};
  ++steps;
  co_await plat::Seconds{waitSeconds};
  ++steps;
}

TEST(Routines, FirstStepRunsAtStartThenOncePerFrameAndWaitsSeconds) {
  plat::Routines routines;
  int steps = 0;
  plat::SceneObject* owner = nullptr;
  alignas(plat::SceneObject) unsigned char storage[1];  // only the address is used
  (void)storage;
  owner = reinterpret_cast<plat::SceneObject*>(storage);
  routines.start(*owner, CountFrames(steps, 0.05f));
  EXPECT_EQ(steps, 1);
  routines.advance(0.02f);
  EXPECT_EQ(steps, 2);
  // The wait of 0.05 s began in the advance before. Two more make 0.04 s, still too short; the
  // third makes 0.06 s and ends it.
  routines.advance(0.02f);
  routines.advance(0.02f);
  EXPECT_EQ(steps, 2);
  routines.advance(0.02f);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(routines.running(), 0u);
}

TEST(Routines, EndOwnedByDropsUnfinishedRoutines) {
  plat::Routines routines;
  int steps = 0;
  alignas(plat::SceneObject) unsigned char storage[1];
  auto* owner = reinterpret_cast<plat::SceneObject*>(storage);
  routines.start(*owner, CountFrames(steps, 1));
  // The routine is suspended at NextFrame. Once dropped, the advance below has nothing to resume
  // and steps stays 1.
  routines.endOwnedBy(*owner);
  routines.advance(0.1f);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(routines.running(), 0u);
}

}  // namespace
