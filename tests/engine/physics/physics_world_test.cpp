// The world's units: gravity in content units, one-step forces and torques, sensors.

#include <gtest/gtest.h>

#include <numbers>

#include "engine/physics/physics_world.h"

namespace engine {
namespace {

// A 30 x 30 box of density 1 weighs exactly 1 kg, which keeps the expected numbers plain.
std::shared_ptr<Body> unitBox(PhysicsWorld& world, double x, double y, bool sensor = false) {
  return world.createBody(BodyDef::at(BodyType::Dynamic, x, y),
                          {ShapeDef::box(30, 30).material(1, 0.3, 0).sensor(sensor)});
}

// A step is 1/30 s, so 30 steps make one second, and 9.8 m/s^2 at 30 units per metre is 294.
// Positive y points down. The fall comes to 151.9 units, not the 147 of the continuous formula.
TEST(PhysicsWorldTest, DefaultGravityIs294UnitsPerSecondSquaredDown) {
  PhysicsWorld world;
  auto body = unitBox(world, 100, 100);
  for (int i = 0; i < 30; ++i) world.step();
  double vx = 0, vy = 0;
  body->linearVelocity(vx, vy);
  EXPECT_NEAR(vx, 0, 1e-6);
  EXPECT_NEAR(vy, 294, 0.01);
  // Box2D integrates velocity first: after n steps the fall is g * dt^2 * n(n+1)/2.
  EXPECT_NEAR(body->pose().y - 100, 294.0 / 900 * 30 * 31 / 2, 0.05);
}

TEST(PhysicsWorldTest, AForceActsForOneStepOnly) {
  PhysicsWorld world;
  // Without gravity, the force and the torque are the only things that change the velocities.
  world.setGravity(0, 0);
  auto body = unitBox(world, 0, 0);
  ASSERT_NEAR(body->mass(), 1.0, 1e-6);
  body->applyForceToCenter(20, -50);
  body->applyTorque(12);
  world.step();
  double vx = 0, vy = 0;
  body->linearVelocity(vx, vy);
  // dv = F / m * dt, in m/s, then times 30 units per metre.
  EXPECT_NEAR(vx, 20.0 / 30 * 30, 1e-3);
  EXPECT_NEAR(vy, -50.0 / 30 * 30, 1e-3);
  // dw = T / I * dt with I = m (w^2 + h^2) / 12 = 1/6 kg m^2.
  const double spinDeg = 12.0 / (1.0 / 6.0) / 30 * 180 / std::numbers::pi;
  EXPECT_NEAR(body->angularVelocity(), spinDeg, 0.01);
  world.step();
  body->linearVelocity(vx, vy);
  EXPECT_NEAR(vy, -50, 1e-3) << "the force was cleared after its step";
  EXPECT_NEAR(body->angularVelocity(), spinDeg, 0.01);
}

// The hat weighs 0.3 x (35/30)^2 = 0.408 kg, so the push gives it about 122 units/s upwards.
// Gravity takes 9.8 of that per step, which puts the top at step 12, about 23.5 units up. After 30
// steps it is some 29 units below its start.
TEST(PhysicsWorldTest, ARemovedHatJumpsAFewUnitsAndTumblesDown) {
  PhysicsWorld world;
  auto hat = world.createBody(BodyDef::at(BodyType::Dynamic, 100, 300),
                              {ShapeDef::box(35, 35).material(0.3, 1, 1).sensor()});
  hat->applyForceToCenter(0, -50);
  hat->applyTorque(12);
  double highest = 300;
  int apexStep = 0;
  for (int i = 1; i <= 30; ++i) {
    world.step();
    if (hat->pose().y < highest) {
      highest = hat->pose().y;
      apexStep = i;
    }
  }
  EXPECT_NEAR(300 - highest, 25, 3) << "a small jump";
  EXPECT_NEAR(apexStep, 12, 1) << "about 0.4 s up";
  EXPECT_GT(hat->pose().y, 300) << "back below where it started after a second";
  EXPECT_NEAR(hat->angularVelocity(), 247, 3);
}

TEST(PhysicsWorldTest, PoseIsInContentUnitsAndDegrees) {
  PhysicsWorld world;
  world.setGravity(0, 0);
  auto body = unitBox(world, 90, 60);
  // One step at 30 units/s moves the body by 1 unit, and at 180 degrees/s turns it by 6, hence 151
  // and 96. The pose set here replaces the one from the definition.
  body->setPose({150, 45, 90});
  body->setLinearVelocity(30, 0);
  body->setAngularVelocity(180);
  world.step();
  const BodyPose p = body->pose();
  EXPECT_NEAR(p.x, 151, 1e-3);
  EXPECT_NEAR(p.y, 45, 1e-3);
  EXPECT_NEAR(p.rotationDeg, 96, 1e-3);
}

struct FloorCase {
  bool sensor;
  bool passesThrough;
};

class FloorContact : public ::testing::TestWithParam<FloorCase> {};

TEST_P(FloorContact, OnlySensorsFallThroughAStaticFloor) {
  PhysicsWorld world;
  // The handle has to be kept although it is not used again: dropping it would take the floor out
  // of the world.
  auto floor = world.createBody(BodyDef::at(BodyType::Static, 0, 200),
                                {ShapeDef::box(600, 20).material(1, 0.5, 0)});
  auto box = unitBox(world, 0, 100, GetParam().sensor);
  for (int i = 0; i < 60; ++i) world.step();
  if (GetParam().passesThrough) {
    EXPECT_GT(box->pose().y, 300);
  } else {
    // The floor's centre less half its height and half the box's: the box rests at 175. A sensor
    // falls freely for the two seconds and ends near 698.
    EXPECT_NEAR(box->pose().y, 200 - 10 - 15, 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Bodies, FloorContact, ::testing::Values(FloorCase{true, true}, FloorCase{false, false}));

TEST(PhysicsWorldTest, NewGravityWakesBodiesThatWentToSleep) {
  PhysicsWorld world;
  auto floor = world.createBody(BodyDef::at(BodyType::Static, 0, 200),
                                {ShapeDef::box(600, 20).material(1, 0.5, 0)});
  auto badge = world.createBody(BodyDef::at(BodyType::Dynamic, 0, 170),
                                {ShapeDef::circle(15).material(1, 0.2, 0.2)});
  for (int i = 0; i < 300; ++i) world.step();  // ten seconds: long enough to fall asleep
  const double restingY = badge->pose().y;
  // Given in m/s^2, unlike positions. A sleeping body is not simulated, so the world has to wake
  // it; free flight over 15 steps is then 294/900 x 15 x 16 / 2 = 39 units, well beyond the 20
  // asked for.
  world.setGravity(0, -9.8);  // the device turned upside down
  for (int i = 0; i < 15; ++i) world.step();
  EXPECT_LT(badge->pose().y, restingY - 20);
}

TEST(PhysicsWorldTest, DroppingTheHandleRemovesTheBodyAndAPausedWorldStandsStill) {
  PhysicsWorld world;
  auto a = unitBox(world, 0, 0);
  {
    auto b = unitBox(world, 50, 0);
    EXPECT_EQ(world.bodyCount(), 2);
  }
  EXPECT_EQ(world.bodyCount(), 1);
  world.setPaused(true);
  world.step();
  // Exactly 0, without a tolerance, because a paused step must not integrate at all.
  EXPECT_EQ(a->pose().y, 0);
}

}  // namespace
}  // namespace engine
