/*
 * Keeps a group's ordered children consistent as display objects are added, moved and dropped, and
 * derives bounds, clip and size from them. Both insert paths turn away null, removed or looping
 * children, then detach the child from its old parent before linking it here. parent_, children_
 * and pinned_ must change together, and the stage is passed down last, once the links stand.
 */
#include "engine/display/group.h"

#include <algorithm>
#include <cmath>

#include "engine/display/renderer.h"

namespace engine {

std::shared_ptr<Group> Group::create(Group* parent) {
  auto group = std::make_shared<Group>();
  if (parent) parent->insert(group);
  return group;
}

void Group::insert(std::shared_ptr<DisplayObject> child) { insert(children_.size() + 1, std::move(child)); }

void Group::insert(std::size_t index, std::shared_ptr<DisplayObject> child) {
  if (!child || child->isRemoved()) return;
  // A group cannot hold one of its own ancestors (or itself): the tree would become a loop.
  for (const DisplayObject* p = this; p; p = p->parent())
    if (p == child.get()) return;
  // Moving between groups keeps the object alive: detach without ending its life.
  if (child->parent_) child->parent_->detach(child.get());
  // Clamped only after detach, which may have shortened this very list: with 5 children, 2 of them
  // pinned, index 9 becomes 3.
  index = std::min(index, children_.size() - pinned_);
  child->parent_ = this;
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
  child->setStage(stage());
}

void Group::insertPinned(std::shared_ptr<DisplayObject> child) {
  if (!child || child->isRemoved()) return;
  for (const DisplayObject* p = this; p; p = p->parent())
    if (p == child.get()) return;
  if (child->parent_) child->parent_->detach(child.get());
  child->parent_ = this;
  children_.push_back(child);
  ++pinned_;
  child->setStage(stage());
}

void Group::detach(DisplayObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return;
  // Must run before the erase, while size() still counts the child: of 5 children with 2 pinned,
  // positions 3 and 4 lower pinned_.
  if (static_cast<std::size_t>(it - children_.begin()) >= children_.size() - pinned_) --pinned_;
  // The caller holds a reference, so erasing ours cannot destroy child mid-call.
  (*it)->parent_ = nullptr;
  children_.erase(it);
}

void Group::removeAll() {
  // The group is emptied first, so anything endSubtree sets off finds no children here; kids keeps
  // them alive through the loop.
  auto kids = std::move(children_);
  children_.clear();
  pinned_ = 0;
  for (auto& c : kids) {
    c->parent_ = nullptr;
    c->endSubtree();
  }
}

void Group::draw(Renderer& renderer, const Affine& m, double alpha) const { renderer.drawChildren(*this, m, alpha); }

bool Group::childrenHit(double x, double y) const {
  // Children cut away by a clip box cannot be touched where they are not drawn.
  const auto clip = contentClip();
  return childrenTouchable && (!clip || clip->contains(x, y));
}

void Group::setStage(Stage* stage) {
  DisplayObject::setStage(stage);
  for (auto& c : children_) c->setStage(stage);
}

Bounds Group::contentBounds() const {
  Bounds b{1e300, 1e300, -1e300, -1e300};
  bool any = false;
  for (const auto& c : children_) {
    if (!c->isVisible) continue;
    const Bounds cb = c->contentBounds();
    if (cb.empty()) continue;
    any = true;
    b.xMin = std::min(b.xMin, cb.xMin);
    b.yMin = std::min(b.yMin, cb.yMin);
    b.xMax = std::max(b.xMax, cb.xMax);
    b.yMax = std::max(b.yMax, cb.yMax);
  }
  // No visible child has an extent: a point at the group's own position, which makes width() and
  // height() 0.
  if (!any) {
    const double cx = contentX(), cy = contentY();
    return {cx, cy, cx, cy};
  }
  return b;
}

std::optional<Bounds> Group::contentClip() const {
  const auto local = localClip();
  if (!local) return std::nullopt;
  // boxOf takes a centred box, so the transform moves to the clip's middle: x from 0 to 100 gives
  // centre 50, width 100.
  const Affine m = contentTransform() * Affine::of((local->xMin + local->xMax) / 2, (local->yMin + local->yMax) / 2, 0, 1, 1);
  return boxOf(m, local->xMax - local->xMin, local->yMax - local->yMin);
}

double Group::width() const {
  const Bounds b = contentBounds();
  // An extent of 200 at x scale 2 gives 100; after a quarter turn a is 0 and c carries the scale.
  const double s = std::abs(contentTransform().a) + std::abs(contentTransform().c);
  return s > 0 ? (b.xMax - b.xMin) / s : 0;
}

double Group::height() const {
  const Bounds b = contentBounds();
  const double s = std::abs(contentTransform().b) + std::abs(contentTransform().d);
  return s > 0 ? (b.yMax - b.yMin) / s : 0;
}

}  // namespace engine
