#include "engine/display/region_cache.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// A quick first test of a kept region against items; equal items are compared in full after it.
std::uint64_t digestOf(const std::vector<PaintItem>& items) {
  Fingerprint f;
  for (const PaintItem& item : items) f.add(item.object).add(item.look).add(&item.box, sizeof item.box).add(item.whole);
  return f.value();
}

bool holds(const SDL_Surface* surface, const PixelRect& r) {
  return surface && surface->pixels && surface->format->BytesPerPixel == 4 && r.x0 >= 0 && r.y0 >= 0 &&
         r.x1 <= surface->w && r.y1 <= surface->h && !r.empty();
}

}  // namespace

RegionCache::Entry* RegionCache::find(const PixelRect& region, const std::vector<PaintItem>& items,
                                      std::uint64_t setting, std::uint64_t digest) {
  for (Entry& e : entries_)
    if (e.region == region && e.setting == setting && e.digest == digest && e.items == items) return &e;
  return nullptr;
}

bool RegionCache::restore(const PixelRect& region, const std::vector<PaintItem>& items, std::uint64_t setting,
                          SDL_Surface* surface) {
  if (!holds(surface, region)) return false;
  Entry* e = find(region, items, setting, digestOf(items));
  if (!e) return false;
  e->used = ++clock_;
  const int w = region.x1 - region.x0;
  for (int y = region.y0; y < region.y1; ++y)
    std::memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch + region.x0 * 4,
                e->pixels.data() + static_cast<std::size_t>(y - region.y0) * w, static_cast<std::size_t>(w) * 4);
  ++restored_;
  return true;
}

void RegionCache::keep(const PixelRect& region, const std::vector<PaintItem>& items, std::uint64_t setting,
                       const SDL_Surface* surface) {
  if (!holds(surface, region) || region.area() > kLargestRegion) return;
  const std::uint64_t digest = digestOf(items);
  Entry* e = find(region, items, setting, digest);
  if (!e) {
    auto kept = [this] {
      long pixels = 0;
      for (const Entry& k : entries_) pixels += k.region.area();
      return pixels;
    };
    // The least recently used make room.
    while (!entries_.empty() && (entries_.size() >= kMostRegions || kept() + region.area() > kMostPixels))
      entries_.erase(std::min_element(entries_.begin(), entries_.end(),
                                      [](const Entry& a, const Entry& b) { return a.used < b.used; }));
    e = &entries_.emplace_back();
    e->region = region;
    e->setting = setting;
    e->digest = digest;
    e->items = items;
  }
  e->used = ++clock_;
  const int w = region.x1 - region.x0;
  e->pixels.resize(static_cast<std::size_t>(region.area()));
  for (int y = region.y0; y < region.y1; ++y)
    std::memcpy(e->pixels.data() + static_cast<std::size_t>(y - region.y0) * w,
                static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + region.x0 * 4,
                static_cast<std::size_t>(w) * 4);
}

}  // namespace engine
