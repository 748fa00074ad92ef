/*
 * Keeps pairs of display objects and bodies, and on each update writes the body's pose into the
 * object, converted to its parent's coordinates. Objects are held weakly and bodies strongly, so a
 * dropped link gives up its share of the body.
 */
#include "engine/app/body_links.h"

#include <algorithm>

#include "engine/display/group.h"

namespace engine {

void BodyLinks::attach(const std::shared_ptr<DisplayObject>& object, std::shared_ptr<Body> body) {
  if (!object || !body) return;
  // An earlier link goes first, so an object follows one body at most.
  detach(*object);
  links_.push_back({object, std::move(body)});
}

bool BodyLinks::detach(const DisplayObject& object) {
  const auto before = links_.size();
  std::erase_if(links_, [&](const Link& l) { return l.object.lock().get() == &object; });
  return links_.size() != before;
}

void BodyLinks::update() {
  std::erase_if(links_, [](const Link& l) {
    auto o = l.object.lock();
    return !o || o->isRemoved() || !l.body->valid();
  });
  // The sweep above left only links whose object still locks.
  for (auto& l : links_) {
    auto o = l.object.lock();
    const BodyPose pose = l.body->pose();
    double x = pose.x, y = pose.y, rot = pose.rotationDeg;
    if (Group* parent = o->parent()) {
      const Affine m = parent->contentTransform();
      const Affine inv = m.inverse();
      x = inv.mapX(pose.x, pose.y);
      y = inv.mapY(pose.x, pose.y);
      // Parents rotated on screen turn the body's angle back into the parent's frame.
      double parentRot = 0;
      for (const Group* p = parent; p; p = p->parent()) parentRot += p->rotation;
      // A body at 90 degrees under a parent turned by 30 gets rotation 60.
      rot -= parentRot;
    }
    o->x = x;
    o->y = y;
    o->rotation = rot;
  }
}

}  // namespace engine
