#include "engine/display/clip_group.h"

namespace engine {

std::shared_ptr<ClipGroup> ClipGroup::create(Group* parent, double x, double y, double w, double h) {
  auto group = std::make_shared<ClipGroup>(w, h);
  group->x = x;
  group->y = y;
  if (parent) parent->insert(group);
  return group;
}

Bounds ClipGroup::contentBounds() const {
  const Bounds box = *contentClip();
  bool anyVisible = false;
  for (const auto& c : children())
    if (c->isVisible) anyVisible = true;
  if (!anyVisible) return box;
  const Bounds cut = intersect(Group::contentBounds(), box);
  // Children wholly outside the box show nothing: report the point at the group's centre.
  if (cut.empty()) return {contentX(), contentY(), contentX(), contentY()};
  return cut;
}

}  // namespace engine
