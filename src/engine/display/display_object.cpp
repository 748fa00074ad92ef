/*
 * Implements what the nodes of the display tree share: ending a life, reordering among siblings,
 * and values that depend on ancestors. Opacity, visibility, transform and paused work are worked
 * out afresh by walking the parent_ chain, so a change to a group shows in its descendants at the
 * next call.
 */
#include "engine/display/display_object.h"

#include <algorithm>

#include "engine/display/group.h"
#include "engine/display/stage.h"

namespace engine {

DisplayObject::~DisplayObject() = default;

const std::vector<std::shared_ptr<DisplayObject>>& DisplayObject::children() const {
  // One shared empty list, so that a reference can be returned for objects without children.
  static const std::vector<std::shared_ptr<DisplayObject>> none;
  return none;
}

void DisplayObject::endSubtree() {
  endLife();
  stage_ = nullptr;
  for (const auto& child : children()) child->endSubtree();
}

void DisplayObject::removeSelf() {
  // Ending a group's life also ends its descendants', so a later call on one of them stops here.
  if (isRemoved()) return;
  // Keep this object alive until its life has ended, even if the parent held the last reference.
  auto keep = weak_from_this().lock();
  if (parent_) parent_->detach(this);
  endSubtree();
}

void DisplayObject::toFront() {
  if (!parent_) return;
  auto& kids = parent_->children_;
  auto it = std::find_if(kids.begin(), kids.end(), [this](const auto& c) { return c.get() == this; });
  // Shifts the later siblings down one place and keeps their order: moving B in A B C D gives A C
  // D B.
  if (it != kids.end()) std::rotate(it, it + 1, kids.end());
}

void DisplayObject::toBack() {
  if (!parent_) return;
  auto& kids = parent_->children_;
  auto it = std::find_if(kids.begin(), kids.end(), [this](const auto& c) { return c.get() == this; });
  if (it != kids.end()) std::rotate(kids.begin(), it, it + 1);
}

double DisplayObject::effectiveAlpha() const {
  double a = alpha;
  for (const Group* p = parent_; p; p = p->parent()) a *= p->alpha;
  // Clamped once after the whole product, so an alpha above 1 can offset a lower one: 2 times 0.5
  // gives 1.
  return std::clamp(a, 0.0, 1.0);
}

bool DisplayObject::effectivelyVisible() const {
  if (!isVisible) return false;
  for (const Group* p = parent_; p; p = p->parent())
    if (!p->isVisible) return false;
  return true;
}

Affine DisplayObject::contentTransform() const {
  Affine m = Affine::of(x, y, rotation, xScale, yScale);
  // Each parent multiplies from the left, so a point passes through the object's own transform
  // first and the outermost group's last.
  for (const Group* p = parent_; p; p = p->parent())
    m = Affine::of(p->x, p->y, p->rotation, p->xScale, p->yScale) * m;
  return m;
}

Bounds boxOf(const Affine& m, double w, double h) {
  const double xs[4] = {-w / 2, w / 2, w / 2, -w / 2};
  const double ys[4] = {-h / 2, -h / 2, h / 2, h / 2};
  // Starts inside out, so the first corner replaces all four limits.
  Bounds b{1e300, 1e300, -1e300, -1e300};
  for (int i = 0; i < 4; ++i) {
    const double px = m.mapX(xs[i], ys[i]), py = m.mapY(xs[i], ys[i]);
    b.xMin = std::min(b.xMin, px);
    b.yMin = std::min(b.yMin, py);
    b.xMax = std::max(b.xMax, px);
    b.yMax = std::max(b.yMax, py);
  }
  return b;
}

Bounds DisplayObject::contentBounds() const { return boxOf(contentTransform(), width(), height()); }

double DisplayObject::contentX() const {
  const Affine m = contentTransform();
  return m.tx;
}

double DisplayObject::contentY() const {
  const Affine m = contentTransform();
  return m.ty;
}

bool DisplayObject::workPaused() const {
  for (const DisplayObject* o = this; o; o = o->parent_)
    if (o->workHeld_) return true;
  return false;
}

void DisplayObject::setStage(Stage* stage) { stage_ = stage; }

}  // namespace engine
