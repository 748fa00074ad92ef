#include "engine/ui/focus_navigator.h"

#include <algorithm>

#include "engine/display/group.h"
#include "engine/display/shapes.h"
#include "engine/display/stage.h"
#include "engine/input/accelerometer.h"
#include "engine/input/touch.h"

namespace engine {

namespace {

constexpr double kRingPad = 4;
constexpr double kRingWidth = 3;

// The box the ring goes around: the control's own focus frame, else its bounds.
Bounds ringedBox(const DisplayObject& o) {
  if (!o.focusFrame) return o.contentBounds();
  const Bounds& f = *o.focusFrame;
  const Affine centre = Affine::of((f.xMin + f.xMax) / 2, (f.yMin + f.yMax) / 2, 0, 1, 1);
  return boxOf(o.contentTransform() * centre, f.xMax - f.xMin, f.yMax - f.yMin);
}

// Controls drawn and touchable now: every ancestor shown, none fully transparent, none closed to
// touches, and some of the control on the content area (a button parked out of view is not one).
void collect(const DisplayObject& o, double alpha, const ContentSize& area, std::vector<DisplayObject*>& out) {
  if (!o.isVisible) return;
  alpha *= o.alpha;
  if (alpha <= 0.01) return;
  if (o.focusable) {
    const Bounds b = o.contentBounds();
    if (!b.empty() && b.xMax > 0 && b.yMax > 0 && b.xMin < area.width && b.yMin < area.height)
      out.push_back(const_cast<DisplayObject*>(&o));
  }
  if (const auto* group = dynamic_cast<const Group*>(&o); group && !group->childrenTouchable) return;
  for (const auto& c : o.children()) collect(*c, alpha, area, out);
}

struct Centre {
  double x, y;
};

// The centre of the part of o on the content area (a pill may run off the edge).
Centre visibleCentre(const DisplayObject& o, const ContentSize& area) {
  Bounds b = o.contentBounds();
  b.xMin = std::max(b.xMin, 0.0);
  b.yMin = std::max(b.yMin, 0.0);
  b.xMax = std::min<double>(b.xMax, area.width);
  b.yMax = std::min<double>(b.yMax, area.height);
  return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

bool within(const DisplayObject* o, const DisplayObject* scope) {
  for (; o; o = o->parent())
    if (o == scope) return true;
  return false;
}

}  // namespace

FocusNavigator::FocusNavigator(Group& root, Group& ringLayer, TouchDispatcher& touches,
                               const Accelerometer& accelerometer)
    : root_(root), touches_(touches), accelerometer_(accelerometer) {
  ring_ = make<RoundedRect>(ringLayer, 0, 0, 10, 10, 8);
  ring_->setFillColor(0, 0, 0, 0);
  ring_->setStrokeColor({1.0f, 0.55f, 0.0f, 1.0f});
  ring_->setStrokeWidth(kRingWidth);
  ring_->isVisible = false;
  ring_->id = "focus ring";
}

FocusNavigator::~FocusNavigator() = default;

std::vector<DisplayObject*> FocusNavigator::candidates() const {
  std::vector<DisplayObject*> out;
  const Stage* stage = root_.stage();
  const ContentSize area = stage ? stage->content() : ContentSize{};
  auto scope = scope_.lock();
  if (scoped_ && scope && !scope->isRemoved()) {
    collect(*scope, 1, area, out);
  } else {
    collect(root_, 1, area, out);
  }
  // A button under something else that takes the touch (a panel over the screen) is out of reach.
  std::erase_if(out, [this, &area](const DisplayObject* o) {
    const Centre c = visibleCentre(*o, area);
    const DisplayObject* top = touches_.topAt(c.x, c.y);
    return top && !within(top, o) && !within(o, top);
  });
  return out;
}

DisplayObject* FocusNavigator::focused() const {
  auto f = focused_.lock();
  if (!f || f->isRemoved() || !f->focusable) return nullptr;
  // The same rules as collect(), read up the ancestors rather than down the whole tree (this runs
  // every frame while something is focused).
  auto scope = scope_.lock();
  const DisplayObject* top = scoped_ && scope && !scope->isRemoved() ? scope.get() : &root_;
  double alpha = 1;
  bool reachesTop = false;
  for (const DisplayObject* o = f.get(); o; o = o->parent()) {
    if (!o->isVisible) return nullptr;
    alpha *= o->alpha;
    if (o != f.get())
      if (const auto* group = dynamic_cast<const Group*>(o); group && !group->childrenTouchable) return nullptr;
    if (o == top) {
      reachesTop = true;
      break;
    }
  }
  if (!reachesTop || alpha <= 0.01) return nullptr;
  const Stage* stage = root_.stage();
  const ContentSize area = stage ? stage->content() : ContentSize{};
  const Bounds b = f->contentBounds();
  if (b.empty() || b.xMax <= 0 || b.yMax <= 0 || b.xMin >= area.width || b.yMin >= area.height) return nullptr;
  return f.get();
}

void FocusNavigator::focusOn(DisplayObject& control) {
  focused_ = control.handle();
  update();
}

void FocusNavigator::clear() {
  focused_.reset();
  update();
}

void FocusNavigator::setScope(const std::shared_ptr<DisplayObject>& scope) {
  scope_ = scope;
  scoped_ = scope != nullptr;
  if (DisplayObject* f = focused(); f && scope && !within(f, scope.get())) focused_.reset();
}

bool FocusNavigator::move(FocusMove move) {
  const auto list = candidates();
  std::vector<Bounds> bounds;
  bounds.reserve(list.size());
  for (const auto* o : list) bounds.push_back(o->contentBounds());
  DisplayObject* current = focused();
  const int at = current ? static_cast<int>(std::find(list.begin(), list.end(), current) - list.begin()) : -1;
  const int next = chooseFocus(bounds, at, move);
  if (next < 0) return false;
  focused_ = list[static_cast<std::size_t>(next)]->handle();
  update();
  return true;
}

bool FocusNavigator::press() {
  DisplayObject* f = focused();
  if (!f) return false;
  const Stage* stage = root_.stage();
  const Centre c = visibleCentre(*f, stage ? stage->content() : ContentSize{});
  const double x = c.x, y = c.y;
  // Through the dispatcher, as a finger would: whatever lies on top of the centre gets the touch.
  touches_.dispatch(TouchPhase::Began, x, y, kTouchId);
  touches_.dispatch(TouchPhase::Ended, x, y, kTouchId);
  update();
  return true;
}

bool FocusNavigator::onKey(const KeyEvent& e) {
  const std::string& k = e.name;
  const bool arrow = k == "up" || k == "down" || k == "left" || k == "right";
  // On a screen that reads the tilt the arrows tilt, whatever holds the ring.
  if (arrow && accelerometer_.listening()) return false;
  if (!e.down) return false;
  // The ringed control and what holds it come first: a strip turns its pages by the arrows.
  if (DisplayObject* f = focused()) {
    for (DisplayObject* o = f; o; o = o->parent())
      if (o->focusKeys && o->focusKeys(e)) {
        update();
        return true;
      }
  }
  // With nothing focused, Enter and Space are left to the screen (the board's cursor).
  if (k == "return" || k == "keypad enter" || k == "space") return press();
  if (k == "tab") move(e.shift ? FocusMove::previous : FocusMove::next);
  else if (k == "up") move(FocusMove::up);
  else if (k == "down") move(FocusMove::down);
  else if (k == "left") move(FocusMove::left);
  else if (k == "right") move(FocusMove::right);
  else return false;
  return true;
}

void FocusNavigator::update() {
  if (scoped_) {
    auto scope = scope_.lock();
    if (!scope || scope->isRemoved()) scoped_ = false;
  }
  DisplayObject* f = focused();
  if (!f) {
    ring_->isVisible = false;
    return;
  }
  // A control reaching past the edge of the content (a pill half out of view) is ringed where it shows.
  Bounds b = ringedBox(*f);
  b.xMin -= kRingPad;
  b.yMin -= kRingPad;
  b.xMax += kRingPad;
  b.yMax += kRingPad;
  if (const Stage* stage = root_.stage()) {
    const double edge = kRingWidth / 2;
    b.xMin = std::max(b.xMin, edge);
    b.yMin = std::max(b.yMin, edge);
    b.xMax = std::min<double>(b.xMax, stage->content().width - edge);
    b.yMax = std::min<double>(b.yMax, stage->content().height - edge);
  }
  ring_->x = (b.xMin + b.xMax) / 2;
  ring_->y = (b.yMin + b.yMax) / 2;
  ring_->setSize(b.xMax - b.xMin, b.yMax - b.yMin);
  ring_->isVisible = true;
}

}  // namespace engine
