#pragma once

#include <memory>
#include <utility>

namespace engine {

class Owner;

/// Shared flag that says whether its owner still lives. Work registered with an owner (tweens,
/// timers, listeners, service callbacks) keeps a weak reference to it and is dropped once the flag
/// is down.
struct Lifetime {
  bool alive = true;
  /// The owner itself; valid while alive is true (the owner's destructor lowers the flag).
  const Owner* owner = nullptr;
};

/// Anything that can own work: a display object or a scene.
class Owner {
 public:
  Owner() : life_(std::make_shared<Lifetime>(Lifetime{true, this})) {}
  // A copy would share the original's flag and die with it.
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  virtual ~Owner() { life_->alive = false; }
  /// The owner's flag; work holds it weakly.
  std::weak_ptr<Lifetime> lifetime() const { return life_; }
  /// False once the owner was removed or destroyed.
  bool alive() const { return life_->alive; }
  /// True while the owner's work waits (its scene was left); it goes on when this turns false.
  virtual bool workPaused() const { return false; }

 protected:
  /// Ends the owner's life: every piece of work registered with it is dropped unrun.
  void endLife() { life_->alive = false; }

 private:
  std::shared_ptr<Lifetime> life_;
};

/// True while the owner behind a weak lifetime is alive.
inline bool ownerAlive(const std::weak_ptr<Lifetime>& life) {
  auto l = life.lock();
  return l && l->alive;
}

/// True while the owner behind a weak lifetime is alive and its work waits.
inline bool ownerPaused(const std::weak_ptr<Lifetime>& life) {
  auto l = life.lock();
  return l && l->alive && l->owner && l->owner->workPaused();
}

/// Wraps fn so that it runs only while owner lives: a call after the owner's end is dropped. The
/// one rule for every callback a service takes (HTTP answers, alert answers, sound ends).
template <class Fn>
auto whileAlive(const Owner& owner, Fn fn) {
  return [life = owner.lifetime(), fn = std::move(fn)](auto&&... args) mutable {
    if (ownerAlive(life)) fn(std::forward<decltype(args)>(args)...);
  };
}

}  // namespace engine
