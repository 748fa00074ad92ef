#include "engine/display/damage_tracker.h"

#include <algorithm>
#include <cmath>

#include "engine/display/draw_support.h"

namespace engine {

namespace {

// More regions than this are drawn as their joint box: each costs a walk of the tree.
constexpr std::size_t kMaxRegions = 6;

// Grows each region until every object that must be drawn whole (see PaintItem::whole) and
// reaches into it lies inside it, merging regions as they grow.
std::vector<PixelRect> holdWholeObjects(std::vector<PixelRect> regions, const std::vector<PaintItem>& items,
                                        const PixelRect& screen, std::size_t maxRegions) {
  for (bool grew = true; grew && !regions.empty();) {
    grew = false;
    for (PixelRect& r : regions)
      for (const PaintItem& item : items)
        if (item.whole && !overlap(item.box, r).empty() && hull(item.box, r) != r) {
          r = hull(item.box, r);
          grew = true;
        }
    if (grew) regions = mergeRegions(std::move(regions), screen, maxRegions);
  }
  return regions;
}

}  // namespace

void DamageTracker::beginRecording(const PixelRect& screen) {
  thisFrame_.clear();
  recording_ = true;
  screen_ = screen;
  recordClip_ = screen;
}

const std::vector<PixelRect>& DamageTracker::endRecording(std::uint64_t setting, bool full, bool keepsPixels) {
  recording_ = false;
  const bool whole = full || !haveFrame_ || setting != lastSetting_;
  std::vector<PixelRect> regions;
  if (whole) regions = {screen_};
  else regions = holdWholeObjects(mergeRegions(damageBetween(lastFrame_, thisFrame_), screen_, kMaxRegions), thisFrame_,
                                  screen_, kMaxRegions);
  if (!keepsPixels && !regions.empty()) regions = {screen_};
  std::swap(lastFrame_, thisFrame_);
  lastSetting_ = setting;
  haveFrame_ = true;
  painted_ = std::move(regions);
  return painted_;
}

std::vector<PaintItem> DamageTracker::reaching(const PixelRect& region) const {
  std::vector<PaintItem> items;
  for (const PaintItem& item : lastFrame_)
    if (!overlap(item.box, region).empty()) items.push_back(item);
  return items;
}

PixelRect DamageTracker::reachOf(const DisplayObject& o, const Affine& m, double w, double h) {
  const double margin = 3 + std::max(o.strokeWidth(), 0.0) * pixelScaleOf(m);
  const Bounds b = boxOf(m, w, h);
  return {static_cast<int>(std::floor(b.xMin - margin)), static_cast<int>(std::floor(b.yMin - margin)),
          static_cast<int>(std::ceil(b.xMax + margin)), static_cast<int>(std::ceil(b.yMax + margin))};
}

bool DamageTracker::outsideRegion(const DisplayObject& o, const Affine& m, double w, double h) const {
  return region_ && !recording_ && overlap(reachOf(o, m, w, h), *region_).empty();
}

bool DamageTracker::skip(const DisplayObject& o, const Affine& m, double alpha, Fingerprint look, double w, double h,
                         bool whole) {
  if (!recording_ && !region_) return false;
  const PixelRect reach = reachOf(o, m, w, h);
  if (!recording_) return overlap(reach, *region_).empty();
  const PixelRect shown = overlap(reach, recordClip_);
  if (shown.empty()) return true;
  const Color f = o.fillColor(), st = o.strokeColor();
  look.add(static_cast<const void*>(o.kindName())).add(m.a).add(m.b).add(m.c).add(m.d).add(m.tx).add(m.ty).add(alpha);
  look.add(&f, sizeof f).add(&st, sizeof st).add(o.strokeWidth()).add(w).add(h);
  look.add(&recordClip_, sizeof recordClip_);
  thisFrame_.push_back({&o, look.value(), shown, whole});
  return true;
}

}  // namespace engine
