/*
 * Runs rigid bodies in a Box2D world, converting between content units and degrees outside and
 * metres and radians inside. createBody() builds a body with its fixtures and returns a handle,
 * through which callers push the body and read its pose back after step(). World and handles share
 * one WorldState, so a handle can still reach its body after the PhysicsWorld is gone. Forces,
 * impulses and gravity are not scaled; only lengths, positions, velocities and angles are.
 */
#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace physics_detail {

// Owns the Box2D world; bodies and the PhysicsWorld share it, so whichever goes last frees it.
struct WorldState {
  b2World world{b2Vec2(0.0f, 9.8f)};
  bool paused = false;
};

}  // namespace physics_detail

namespace {

constexpr double kScale = PhysicsWorld::kUnitsPerMetre;
constexpr double kDegPerRad = 180.0 / std::numbers::pi;

// Divides by 30: 45 units are 1.5 m. Linear velocities use it too, as the seconds are the same on
// both sides.
float toMetres(double units) { return static_cast<float>(units / kScale); }
double toUnits(float metres) { return static_cast<double>(metres) * kScale; }

b2BodyType toBox2d(BodyType type) {
  switch (type) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    // Leaves the switch for the shared return, so a value outside the enum also gives a dynamic
    // body.
    case BodyType::Dynamic: break;
  }
  return b2_dynamicBody;
}

b2Body* raw(void* body) { return static_cast<b2Body*>(body); }

}  // namespace

Body::~Body() {
  // world_ is released only after this body has run, so the Box2D world still exists here even
  // when this handle holds the last reference to it.
  if (world_ && body_) world_->world.DestroyBody(raw(body_));
}

bool Body::valid() const { return world_ && body_; }

BodyPose Body::pose() const {
  const b2Vec2 p = raw(body_)->GetPosition();
  return {toUnits(p.x), toUnits(p.y), static_cast<double>(raw(body_)->GetAngle()) * kDegPerRad};
}

void Body::setPose(const BodyPose& pose) {
  // Only the transform changes; the body keeps its linear and angular velocity.
  raw(body_)->SetTransform(b2Vec2(toMetres(pose.x), toMetres(pose.y)),
                           static_cast<float>(pose.rotationDeg / kDegPerRad));
}

void Body::setLinearVelocity(double vx, double vy) {
  raw(body_)->SetLinearVelocity(b2Vec2(toMetres(vx), toMetres(vy)));
}

void Body::linearVelocity(double& vx, double& vy) const {
  const b2Vec2 v = raw(body_)->GetLinearVelocity();
  vx = toUnits(v.x);
  vy = toUnits(v.y);
}

void Body::setAngularVelocity(double degPerSecond) {
  raw(body_)->SetAngularVelocity(static_cast<float>(degPerSecond / kDegPerRad));
}

double Body::angularVelocity() const {
  return static_cast<double>(raw(body_)->GetAngularVelocity()) * kDegPerRad;
}

void Body::applyForce(double fx, double fy, double atX, double atY) {
  // Only the point is converted. A point away from the centre of mass also turns the body. The
  // final true wakes it, because Box2D ignores a force on a sleeping body.
  raw(body_)->ApplyForce(b2Vec2(static_cast<float>(fx), static_cast<float>(fy)),
                         b2Vec2(toMetres(atX), toMetres(atY)), true);
}

void Body::applyForceToCenter(double fx, double fy) {
  raw(body_)->ApplyForceToCenter(b2Vec2(static_cast<float>(fx), static_cast<float>(fy)), true);
}

void Body::applyTorque(double torque) { raw(body_)->ApplyTorque(static_cast<float>(torque), true); }

void Body::applyLinearImpulse(double ix, double iy, double atX, double atY) {
  raw(body_)->ApplyLinearImpulse(b2Vec2(static_cast<float>(ix), static_cast<float>(iy)),
                                 b2Vec2(toMetres(atX), toMetres(atY)), true);
}

void Body::applyAngularImpulse(double impulse) {
  raw(body_)->ApplyAngularImpulse(static_cast<float>(impulse), true);
}

double Body::mass() const { return raw(body_)->GetMass(); }

void Body::setAwake(bool awake) { raw(body_)->SetAwake(awake); }

// Box2D recomputes the mass here, and a body made static also loses its velocities.
void Body::setType(BodyType type) { raw(body_)->SetType(toBox2d(type)); }

PhysicsWorld::PhysicsWorld() : state_(std::make_shared<physics_detail::WorldState>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(double gx, double gy) {
  state_->world.SetGravity(b2Vec2(static_cast<float>(gx), static_cast<float>(gy)));
  // Sleeping bodies would otherwise ignore a new gravity (a tilt on the info screen).
  for (b2Body* b = state_->world.GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

void PhysicsWorld::gravity(double& gx, double& gy) const {
  const b2Vec2 g = state_->world.GetGravity();
  gx = g.x;
  gy = g.y;
}

std::shared_ptr<Body> PhysicsWorld::createBody(const BodyDef& def, const std::vector<ShapeDef>& shapes) {
  b2BodyDef bd;
  bd.type = toBox2d(def.type);
  bd.position.Set(toMetres(def.x), toMetres(def.y));
  bd.angle = static_cast<float>(def.rotationDeg / kDegPerRad);
  bd.fixedRotation = def.fixedRotation;
  bd.bullet = def.bullet;
  b2Body* body = state_->world.CreateBody(&bd);
  for (const ShapeDef& s : shapes) {
    // Both shapes are declared outside the branches because fd.shape points at one of them until
    // CreateFixture has cloned it.
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef fd;
    if (s.radius > 0) {
      circle.m_radius = toMetres(s.radius);
      circle.m_p.Set(toMetres(s.offsetX), toMetres(s.offsetY));
      fd.shape = &circle;
    } else {
      // Box2D needs a real polygon; a zero-sized box becomes a tiny one rather than a crash.
      const float hw = std::max(toMetres(s.width / 2), 0.005f);
      // The floor of 0.005 m is a half size, so no side gets shorter than 0.01 m, or 0.3 units.
      const float hh = std::max(toMetres(s.height / 2), 0.005f);
      // SetAsBox takes half sizes: a 60 x 30 box arrives as 1 and 0.5 m.
      box.SetAsBox(hw, hh, b2Vec2(toMetres(s.offsetX), toMetres(s.offsetY)), 0.0f);
      fd.shape = &box;
    }
    fd.density = static_cast<float>(s.density);
    fd.friction = static_cast<float>(s.friction);
    fd.restitution = static_cast<float>(s.bounce);
    fd.isSensor = s.isSensor;
    // Fixtures with density add to the body's mass as they are attached.
    body->CreateFixture(&fd);
  }
  // The constructor is private and open to this class as a friend; std::make_shared could not call
  // it.
  auto handle = std::shared_ptr<Body>(new Body());
  handle->world_ = state_;
  handle->body_ = body;
  return handle;
}

int PhysicsWorld::bodyCount() const { return state_->world.GetBodyCount(); }

void PhysicsWorld::step(double dtSeconds) {
  // Returning before Step also skips its clearing of forces, so those applied while paused add up
  // and act together in the next step that runs.
  if (state_->paused || dtSeconds <= 0) return;
  // 8 velocity and 3 position iterations per step; more would make contacts stiffer at a higher
  // cost.
  state_->world.Step(static_cast<float>(dtSeconds), 8, 3);
}

void PhysicsWorld::setPaused(bool paused) { state_->paused = paused; }

bool PhysicsWorld::paused() const { return state_->paused; }

}  // namespace engine
