/*
 * Checks which particles exist at a given frame, and where, without drawing anything. The at
 * helper stands for one draw: it collects the emitter's particles and then sweeps the field. The
 * field remembers when an emitter started, so the order of the calls and their frame numbers
 * decide the result; 60 frames make a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/sdl/ParticleField.h"

namespace {

struct Emitting : ::testing::Test {
  plat::Resources resources;
  plat::World world{resources};
  plat::SceneObject& object = world.createObject("Bobon");
  plat::ParticleSystem& system = object.addParticles();
  plat::ParticleField field;

  Emitting() {
    system.rate = 10;
    system.lifetime = 1;
    system.speed = 60;
  }
  std::vector<plat::Particle> at(std::uint64_t frame) {
    std::vector<plat::Particle> out;
    field.collect(object, system, frame, {100, 50}, out);
    field.sweep();
    return out;
  }
};

TEST_F(Emitting, ParticlesLiveTheirLifetimeAndStopWithTheSystem) {
  system.play();
  EXPECT_EQ(at(0).size(), 1u);    // The first is born at once.
  EXPECT_EQ(at(30).size(), 6u);   // Born at 0, 0.1 .. 0.5 s.
  EXPECT_EQ(at(60).size(), 10u);  // One second's worth: the first has died.
  system.stop();
  EXPECT_EQ(at(60).size(), 10u);
  // Frame 90 is 1.5 s: the particle born at 0.5 s has just reached its lifetime of 1 s and is
  // gone.
  EXPECT_EQ(at(90).size(), 5u);  // No new ones; born at 0.6 .. 1.0 s are still alive.
  EXPECT_EQ(at(121).size(), 0u);
  system.play();
  auto again = at(130);
  ASSERT_EQ(again.size(), 1u) << "playing again starts a fresh burst";
  EXPECT_FLOAT_EQ(again[0].position.x, 100);
  EXPECT_FLOAT_EQ(again[0].color.a, 1);
}

TEST_F(Emitting, SameFramesGiveTheSameParticlesFlyingOutAndFading) {
  system.play();
  at(0);
  auto first = at(45);
  plat::ParticleField other;
  std::vector<plat::Particle> second;
  other.collect(object, system, 10, {100, 50}, second);
  second.clear();
  // The second field first sees the system at frame 10, so frame 55 is again 45 frames after the
  // start. Only elapsed time may matter, not the frame number.
  other.collect(object, system, 55, {100, 50}, second);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_FLOAT_EQ(first[i].position.x, second[i].position.x);
    EXPECT_FLOAT_EQ(first[i].position.y, second[i].position.y);
    // Particles come oldest first: at 0.75 s the first is 0.75 s old, the next 0.65 s. Each flies
    // at between half and full speed, hence the bounds of 30 and 60 times the age.
    float age = 0.75f - static_cast<float>(i) * 0.1f;
    float distance = std::hypot(first[i].position.x - 100, first[i].position.y - 50);
    EXPECT_LE(distance, 60 * age + 1e-3f);
    EXPECT_GE(distance, 30 * age - 1e-3f);
    EXPECT_NEAR(first[i].color.a, 1 - age, 1e-4f);
  }
}

TEST_F(Emitting, PlayOnAwakeStartsWhenTheSystemFirstShows) {
  system.playOnAwake = true;
  EXPECT_EQ(at(500).size(), 1u);
  EXPECT_EQ(at(530).size(), 6u);
  object.setActive(false);
  field.sweep();  // A draw without it: it left the screen.
  object.setActive(true);
  EXPECT_EQ(at(600).size(), 1u) << "shown again, it starts again";
}

}  // namespace
