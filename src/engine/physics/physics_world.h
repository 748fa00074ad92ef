#pragma once
// A Box2D world measured in content units, y down, at 30 content units per metre.
//
// Units, as a mobile engine exposes them: positions and sizes in content units; linear
// velocities in content units per second; angles in degrees and angular velocities in degrees per
// second; gravity in metres per second squared (the default (0, 9.8) is 294 units/s^2 down);
// density in kg per square metre (so a 30 x 30 box of density 1 weighs 1 kg); forces in newtons,
// torques in newton-metres and impulses in newton-seconds, handed to Box2D unchanged.
//
// Forces and torques act for one step only: applyForce()/applyTorque() add to what the next
// step() uses, and Box2D clears them after it. So a force F given once changes the velocity by
// F / m * 1/30 s, and a torque T the spin by T / I * 1/30 s. What that gives the game:
// - a removed hat (35 x 35 box, density 0.3: m = 0.3 * (35/30)^2 = 0.41 kg) pushed with (f, -50)
//   leaves at 4.1 m/s = 122 units/s upwards (f = +-20 adds up to +-49 units/s sideways), rises
//   about 25 units in 0.4 s and falls away; a torque of 12 (I = 0.093 kg m^2) spins it at up to
//   250 deg/s;
// - a gift-box rain hat (same box, density 1: 1.36 kg) pushed with (f, 50) starts down at 37
//   units/s and then falls under gravity;
// - an info-screen badge (circle of radius 15, density 1: 0.79 kg) pushed with (+-100, 100..150)
//   flies off at 127 to 191 units/s down and up to 127 units/s sideways, and bounces off the walls.
// A game that wants a push to last longer gives it again each frame.

#include <memory>
#include <vector>

namespace engine {

/// How a body moves.
enum class BodyType { Static, Kinematic, Dynamic };

/// One fixture: a circle (radius > 0) or a box (width and height), centred on the body unless
/// offset.
struct ShapeDef {
  /// Circle radius in content units; when > 0 the shape is a circle.
  double radius = 0;
  /// Box size in content units (used when radius is 0).
  double width = 0, height = 0;
  /// Offset of the shape's centre from the body's centre, content units.
  double offsetX = 0, offsetY = 0;
  /// kg per square metre.
  double density = 1;
  double friction = 0.3;
  /// Restitution: 0 no bounce, 1 a perfect bounce.
  double bounce = 0;
  /// A sensor collides with nothing (it keeps its mass and still falls).
  bool isSensor = false;

  /// A circle of `radius` content units.
  static ShapeDef circle(double radius) {
    ShapeDef s;
    s.radius = radius;
    return s;
  }
  /// A box of `width` x `height` content units.
  static ShapeDef box(double width, double height) {
    ShapeDef s;
    s.width = width;
    s.height = height;
    return s;
  }
  /// Density (kg/m^2), friction and bounce, chained: ShapeDef::box(40, 40).material(0.3, 1, 1).
  ShapeDef& material(double d, double f, double b) {
    density = d;
    friction = f;
    bounce = b;
    return *this;
  }
  /// Makes the shape a sensor (or not), chained.
  ShapeDef& sensor(bool on = true) {
    isSensor = on;
    return *this;
  }
};

/// Where and how a body starts.
struct BodyDef {
  BodyType type = BodyType::Dynamic;
  /// Centre in content units.
  double x = 0, y = 0;
  /// Rotation in degrees, clockwise on screen (y down).
  double rotationDeg = 0;
  bool fixedRotation = false;
  /// Continuous collision for fast small bodies.
  bool bullet = false;

  /// A body of `type` centred at (x, y) content units.
  static BodyDef at(BodyType type, double x, double y) {
    BodyDef d;
    d.type = type;
    d.x = x;
    d.y = y;
    return d;
  }
};

/// Where a body is, for the display object it drives.
struct BodyPose {
  double x = 0, y = 0;
  double rotationDeg = 0;
};

class PhysicsWorld;
namespace physics_detail {
struct WorldState;
}

/// A body in a world. Destroying the handle removes the body; the body keeps the world's state
/// alive, so a handle outliving its PhysicsWorld is still safe (it just stops moving).
class Body {
 public:
  ~Body();
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  /// Centre and rotation now, in content units and degrees: copy them onto a display object.
  BodyPose pose() const;
  /// Moves the body (teleport), content units and degrees.
  void setPose(const BodyPose& pose);
  /// Velocity in content units per second.
  void setLinearVelocity(double vx, double vy);
  /// Velocity in content units per second.
  void linearVelocity(double& vx, double& vy) const;
  /// Spin in degrees per second (positive turns clockwise on screen).
  void setAngularVelocity(double degPerSecond);
  /// Spin in degrees per second.
  double angularVelocity() const;
  /// Adds a force in newtons at a point in content units, for the next step only.
  void applyForce(double fx, double fy, double atX, double atY);
  /// Adds a force in newtons at the centre of mass, for the next step only.
  void applyForceToCenter(double fx, double fy);
  /// Adds a torque in newton-metres (positive turns clockwise on screen), for the next step only.
  void applyTorque(double torque);
  /// Changes the velocity at once by impulse / mass (newton-seconds, at a point in content units).
  void applyLinearImpulse(double ix, double iy, double atX, double atY);
  /// Changes the spin at once by impulse / inertia (newton-metre-seconds).
  void applyAngularImpulse(double impulse);
  /// Total mass in kg.
  double mass() const;
  /// Wakes or sends the body to sleep.
  void setAwake(bool awake);
  /// Static, kinematic or dynamic from now on.
  void setType(BodyType type);
  /// True unless the body was removed with its world gone.
  bool valid() const;

 private:
  friend class PhysicsWorld;
  Body() = default;
  std::shared_ptr<physics_detail::WorldState> world_;
  void* body_ = nullptr;  // b2Body*, kept out of this header
};

/// The world; the game starts one where a scene needs it and drives it with step().
class PhysicsWorld {
 public:
  /// Content units per metre.
  static constexpr double kUnitsPerMetre = 30.0;
  /// The fixed step: one frame at 30 frames per second.
  static constexpr double kStepSeconds = 1.0 / 30.0;

  /// A world with gravity (0, 9.8) m/s^2, that is 294 content units/s^2 downwards.
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Gravity in m/s^2, y down (so (0, 9.8) pulls down the screen).
  void setGravity(double gx, double gy);
  /// Gravity in m/s^2, y down.
  void gravity(double& gx, double& gy) const;

  /// Makes a body with its fixtures (at least one); the handle owns it.
  std::shared_ptr<Body> createBody(const BodyDef& def, const std::vector<ShapeDef>& shapes);
  /// Number of bodies in the world.
  int bodyCount() const;

  /// Advances by dtSeconds (normally kStepSeconds: one call per frame); forces given since the
  /// last step act during this one and are then cleared. Does nothing while paused.
  void step(double dtSeconds = kStepSeconds);
  /// Stops (true) or restarts (false) the simulation; bodies keep their state.
  void setPaused(bool paused);
  /// True while paused.
  bool paused() const;

 private:
  std::shared_ptr<physics_detail::WorldState> state_;
};

}  // namespace engine
