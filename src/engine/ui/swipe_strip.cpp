#include "engine/ui/swipe_strip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/display/shapes.h"
#include "engine/input/keys.h"
#include "engine/input/touch.h"

namespace engine {

namespace {
// Past the first or last page a drag moves the row a third of the finger's way.
constexpr double kEdgeResistance = 1.0 / 3.0;
// A slide whose tween never reported back (cancelled from outside) is over this long after its end.
constexpr double kSlideGraceMs = 2 * GameClock::kFrameMs;
}  // namespace

// With the default thresholds, a dx of -30 in 200 ms is a flick and leads from page 1 to page 2 if
// there is one; the same drag in 400 ms stays on page 1.
int swipeTarget(double dx, double elapsedMs, int current, int count, const SwipeThresholds& t) {
  const double length = std::abs(dx);
  const bool turns = length >= t.distance || (length >= t.flickDistance && elapsedMs <= t.flickMs);
  // The zero test matters when a threshold is set to 0: a plain tap would otherwise count as a
  // turn back.
  if (!turns || dx == 0) return current;
  const int target = dx < 0 ? current + 1 : current - 1;
  // With no pages, count - 1 would put the upper bound below the lower one, which std::clamp does
  // not allow.
  return std::clamp(target, 0, std::max(count - 1, 0));
}

std::shared_ptr<SwipeStrip> SwipeStrip::create(Group& parent, TweenManager& tweens, const GameClock& clock,
                                               SwipeStripOptions options, double x, double y) {
  auto strip = std::make_shared<SwipeStrip>(tweens, clock, std::move(options));
  strip->x = x;
  strip->y = y;
  parent.insert(strip);
  return strip;
}

SwipeStrip::SwipeStrip(TweenManager& tweens, const GameClock& clock, SwipeStripOptions options)
    : tweens_(tweens), clock_(clock), options_(std::move(options)) {
  const double boxWidth = options_.boxWidth > 0 ? options_.boxWidth : options_.width;
  ground_ = make<Rect>(*this, 0, 0, boxWidth, options_.height);
  ground_->setFillColor(Color{0, 0, 0, 0});
  ground_->setTouchListener([this](const TouchEvent& e) { return onTouch(e); });
  box_ = ClipGroup::create(this, 0, 0, boxWidth, options_.height);
  box_->id = options_.id;
  row_ = Group::create(box_.get());
  dotRow_ = Group::create(this);
  dotRow_->y = options_.height / 2 + options_.dotsBelow;
  focusable = true;
  focusKeys = [this](const KeyEvent& e) { return onFocusKey(e); };
  // The ring goes around the page in view, not the neighbours peeking in beside it.
  focusFrame = Bounds{-options_.width / 2, -options_.height / 2, options_.width / 2, options_.height / 2};
}

bool SwipeStrip::onFocusKey(const KeyEvent& e) {
  int step = 0;
  if (e.name == "left" || e.name == "pageup") step = -1;
  else if (e.name == "right" || e.name == "pagedown") step = 1;
  if (step == 0) return false;
  // As a swipe: one page, never past either end, nothing while a slide runs. Taken even then, so
  // the ring stays on the strip.
  const int target = current_ + step;
  if (!sliding() && target >= 0 && target < pageCount()) goTo(target);
  return true;
}

Group& SwipeStrip::addPage() {
  auto page = Group::create(row_.get());
  // Mirrors restX: at a width of 320, page 2 sits at 640 in the row, and the row moves to -640 to
  // show it.
  page->x = static_cast<double>(pages_.size()) * options_.width;
  pages_.push_back(page);
  if (options_.dots) {
    auto dot = make<Circle>(*dotRow_, 0, 0, options_.dotRadius);
    if (!options_.id.empty()) dot->id = options_.id + "-dot-" + std::to_string(dots_.size() + 1);
    dots_.push_back(dot);
    layoutDots();
  }
  return *page;
}

void SwipeStrip::layoutDots() {
  // Centres the dots on the strip: three dots at a spacing of 16 land on -16, 0 and 16. Each added
  // dot shifts the others, so addPage lays them all out again.
  const double middle = (static_cast<double>(dots_.size()) - 1) / 2;
  for (std::size_t i = 0; i < dots_.size(); ++i) {
    dots_[i]->x = (static_cast<double>(i) - middle) * options_.dotSpacing;
    dots_[i]->setFillColor(static_cast<int>(i) == current_ ? options_.dotOn : options_.dotOff);
  }
}

bool SwipeStrip::sliding() const { return slide_ != 0 && clock_.nowMs() < slideEndMs_ + kSlideGraceMs; }

bool SwipeStrip::goTo(int page, bool animate) {
  if (page < 0 || page >= pageCount()) return false;
  // Drops a drag in progress, so the later moves and release of that finger no longer match and
  // cannot pull the row away from the new page.
  dragTouch_ = -1;
  slideTo(page, animate);
  return true;
}

bool SwipeStrip::onTouch(const TouchEvent& e) {
  if (slide_ != 0) {
    // Swallowed, so nothing beneath the strip acts on a touch meant for it.
    if (sliding()) return true;
    slideTo(current_, false);
  }
  const double now = clock_.nowMs();
  switch (e.phase) {
    case TouchPhase::Began:
      // A second finger during a drag is ignored.
      if (dragTouch_ >= 0) return true;
      dragTouch_ = e.id;
      dragStartMs_ = now;
      e.touches.setFocus(ground_, e.id);
      return true;
    case TouchPhase::Moved: {
      if (e.id != dragTouch_ || !options_.followsFinger) return true;
      double dx = e.x - e.xStart;
      const bool pastEdge = (current_ == 0 && dx > 0) || (current_ == pageCount() - 1 && dx < 0);
      if (pastEdge) dx *= kEdgeResistance;
      row_->x = restX(current_) + dx;
      return true;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
      if (e.id != dragTouch_) return true;
      dragTouch_ = -1;
      const int target = e.phase == TouchPhase::Ended
                             ? swipeTarget(e.x - e.xStart, now - dragStartMs_, current_, pageCount(),
                                           options_.thresholds)
                             : current_;
      slideTo(target, true);
      return true;
    }
  }
  return true;
}

void SwipeStrip::slideTo(int page, bool animate) {
  if (slide_ != 0) tweens_.cancel(slide_);
  slide_ = 0;
  const bool turns = page != current_;
  current_ = page;
  layoutDots();
  const double to = restX(page);
  // A tap that never moved the row ends here, as the row already stands at its target and needs no
  // tween.
  if (!animate || row_->x == to || options_.slideMs <= 0) {
    row_->x = to;
    box_->childrenTouchable = true;
    if (turns && chosen_) chosen_(page);
    settle(page);
    return;
  }
  box_->childrenTouchable = false;
  TweenParams p;
  p.time = options_.slideMs;
  p.x = to;
  p.easing = options_.easing;
  p.onComplete = [this, page] {
    // Cleared before settle, whose listener may call goTo: slideTo would otherwise try to cancel a
    // tween that has already finished.
    slide_ = 0;
    box_->childrenTouchable = true;
    settle(page);
  };
  slideEndMs_ = clock_.nowMs() + options_.slideMs;
  slide_ = tweens_.to(row_, p);
  // Last: the listener may remove the strip.
  if (turns && chosen_) chosen_(page);
}

// Compares with the last page that came to rest, not the last one chosen. A goTo(1) from page 0
// that is turned back by goTo(0) in mid-slide calls chosen_ twice and changed_ not at all.
void SwipeStrip::settle(int page) {
  if (page == settled_) return;
  settled_ = page;
  // Last: the listener may remove the strip.
  if (changed_) changed_(page);
}

}  // namespace engine
