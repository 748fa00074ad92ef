#pragma once

#include <memory>
#include <vector>

#include "engine/display/display_object.h"
#include "engine/physics/physics_world.h"

namespace engine {

/// Bodies that drive display objects: after each physics step the object takes its body's centre and
/// rotation. A link keeps the body alive while its object lives; removing the object drops the body.
class BodyLinks {
 public:
  /// From now on body moves object (the body's pose is in content units; the object's parent may be
  /// moved or scaled, the pose is converted into it).
  void attach(const std::shared_ptr<DisplayObject>& object, std::shared_ptr<Body> body);
  /// Drops the link of object and its body; false when it had none.
  bool detach(const DisplayObject& object);
  /// Copies every live body's pose onto its object and drops links of removed objects.
  void update();
  /// Number of live links.
  std::size_t size() const { return links_.size(); }

 private:
  struct Link {
    std::weak_ptr<DisplayObject> object;
    std::shared_ptr<Body> body;
  };
  std::vector<Link> links_;
};

}  // namespace engine
