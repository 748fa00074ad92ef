#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/easing.h"
#include "engine/anim/tween.h"
#include "engine/display/clip_group.h"
#include "engine/display/color.h"
#include "engine/display/group.h"

namespace engine {

class Circle;
class GameClock;
class Rect;
struct TouchEvent;

/// When a released drag turns the page. The caller picks the figures; both rules are "or"ed.
struct SwipeThresholds {
  double distance = 80;       ///< a drag at least this long (content units) turns the page
  double flickDistance = 20;  ///< a shorter drag turns it too when it took at most flickMs
  double flickMs = 250;
};

/// The page a released drag of dx units (negative: towards the left, i.e. the next page) that took
/// elapsedMs leads to from current among count pages: one page on, one back, or current. Never past
/// the first or last page.
int swipeTarget(double dx, double elapsedMs, int current, int count, const SwipeThresholds& thresholds);

/// Looks and timing of a swipe strip.
struct SwipeStripOptions {
  double width = 320;   ///< one page: pages stand this far apart
  double height = 400;
  /// Width of the visible box (and of the ground that takes the drags), centred on the page in
  /// view; wider than a page, the neighbours peek in at its sides. 0: one page.
  double boxWidth = 0;
  /// While a drag moves, the pages follow the finger; false: they stand still until the release.
  bool followsFinger = true;
  SwipeThresholds thresholds;
  double slideMs = 300;  ///< time of the slide to a page
  Easing easing = easing::outCubic;
  bool dots = true;          ///< a row of page dots under the box
  double dotRadius = 4;
  double dotSpacing = 16;    ///< centre to centre
  double dotsBelow = 16;     ///< from the box's bottom edge to the dots' centres
  Color dotOn{1, 1, 1, 1};   ///< the current page's dot
  Color dotOff{1, 1, 1, 0.35f};
  std::string id;  ///< accessibility id of the box; the dots get id + "-dot-1", "-dot-2", ...
};

/// Pages side by side in a box of one page, turned by a horizontal drag (or goTo) with a slide,
/// with page dots under the box. Touches that arrive while it slides are ignored, on the strip and
/// on the pages alike. A drag follows the finger (unless options.followsFinger is off), with
/// resistance past the first and last page.
/// Usual use, in a screen's create():
///
///     auto strip = SwipeStrip::create(view(), app.tweens(), app.clock(), options);
///     auto& first = strip->addPage();   // build the page into it, centred on (0, 0)
///     strip->onPageChanged([this](int page) { ... });
///
/// A control on a page that consumes a touch (a button) keeps it: drags start on the page's ground.
/// The keyboard's focus ring reaches the strip; while it is ringed, left and right (or Page Up and
/// Page Down) turn it a page as a swipe would.
class SwipeStrip : public Group {
 public:
  /// A strip centred on (x, y) in parent; tweens and clock are the app's (they outlive the strip).
  static std::shared_ptr<SwipeStrip> create(Group& parent, TweenManager& tweens, const GameClock& clock,
                                            SwipeStripOptions options, double x = 0, double y = 0);

  SwipeStrip(TweenManager& tweens, const GameClock& clock, SwipeStripOptions options);

  /// Adds a page after the last one and returns its group, whose origin is the page's centre.
  Group& addPage();
  /// Number of pages.
  int pageCount() const { return static_cast<int>(pages_.size()); }
  /// The page shown, or being slid to (0-based).
  int currentPage() const { return current_; }
  /// Slides (or, with animate false, jumps) to page; false, and nothing changes, when page is not
  /// one of the pages. A goTo during a slide takes over from where the slide is.
  bool goTo(int page, bool animate = true);
  /// Called with the new page once a page change has settled; not for a drag that springs back.
  void onPageChanged(std::function<void(int page)> listener) { changed_ = std::move(listener); }
  /// Called with the page a release or goTo turns to, at once, before its slide; not for a drag
  /// that springs back.
  void onPageChosen(std::function<void(int page)> listener) { chosen_ = std::move(listener); }
  /// True while a slide runs.
  bool sliding() const;
  /// The visible box (its children are the sliding row of pages).
  ClipGroup& box() { return *box_; }
  /// The page dots, left to right; empty when options.dots is false.
  const std::vector<std::shared_ptr<Circle>>& dots() const { return dots_; }

 private:
  bool onTouch(const TouchEvent& e);
  bool onFocusKey(const KeyEvent& e);
  void slideTo(int page, bool animate);
  void settle(int page);
  void layoutDots();
  double restX(int page) const { return -page * options_.width; }

  TweenManager& tweens_;
  const GameClock& clock_;
  SwipeStripOptions options_;
  // Behind the box and as large: takes the touches the pages leave, and every touch during a slide.
  std::shared_ptr<Rect> ground_;
  std::shared_ptr<ClipGroup> box_;
  std::shared_ptr<Group> row_;
  std::shared_ptr<Group> dotRow_;
  std::vector<std::shared_ptr<Group>> pages_;
  std::vector<std::shared_ptr<Circle>> dots_;
  std::function<void(int)> changed_;
  std::function<void(int)> chosen_;
  int current_ = 0;
  int settled_ = 0;
  TweenId slide_ = 0;
  double slideEndMs_ = 0;
  // The drag in progress: which touch, when it began, where the row stood.
  int dragTouch_ = -1;
  double dragStartMs_ = 0;
};

}  // namespace engine
