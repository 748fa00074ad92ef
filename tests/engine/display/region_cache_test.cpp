// Regions kept as painted and copied back only when exactly the same things were drawn into them,
// with the memory they take bounded.

#include "engine/display/region_cache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Surface canvas(int w, int h) { return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888)); }

void fill(SDL_Surface* s, const PixelRect& r, std::uint32_t colour) {
  const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
  SDL_FillRect(s, &rect, colour);
}

std::uint32_t at(const SDL_Surface* s, int x, int y) {
  return static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}

const int fuse = 0, countdown = 0;
const PixelRect region{10, 10, 30, 30};
const std::vector<PaintItem> kept{{&fuse, 1, {12, 12, 28, 28}}, {&countdown, 7, {15, 15, 25, 25}}};

struct LookupCase {
  std::string name;
  PixelRect region;
  std::vector<PaintItem> items;
  std::uint64_t setting;
  bool restored;
};

class RegionLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(RegionLookup, CopiesBackOnlyWhatWasDrawnFromTheSameItems) {
  const LookupCase& c = GetParam();
  Surface s = canvas(64, 64);
  ASSERT_TRUE(s);
  RegionCache cache;
  fill(s.get(), region, 0x123456);
  cache.keep(region, kept, 5, s.get());
  // Something else is painted there since.
  fill(s.get(), {0, 0, 64, 64}, 0);
  EXPECT_EQ(cache.restore(c.region, c.items, c.setting, s.get()), c.restored);
  EXPECT_EQ(at(s.get(), 20, 20) & 0xffffff, c.restored ? 0x123456u : 0u);
  // Nothing outside the region is written.
  EXPECT_EQ(at(s.get(), 5, 5) & 0xffffff, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionLookup,
    ::testing::Values(LookupCase{"same", region, kept, 5, true},
                      LookupCase{"the_countdown_shows_another_number",
                                 region, {{&fuse, 1, {12, 12, 28, 28}}, {&countdown, 8, {15, 15, 25, 25}}}, 5, false},
                      LookupCase{"the_countdown_gone", region, {{&fuse, 1, {12, 12, 28, 28}}}, 5, false},
                      LookupCase{"drawn_in_another_order", region, {kept[1], kept[0]}, 5, false},
                      LookupCase{"another_place", {11, 10, 31, 30}, kept, 5, false},
                      LookupCase{"another_background_or_size", region, kept, 6, false}),
    [](const auto& info) { return info.param.name; });

TEST(RegionCache, KeepsTheMostRecentlyUsedWithinItsBoundsAndNoLargeRegion) {
  const int side = 16;
  Surface s = canvas(side * (static_cast<int>(RegionCache::kMostRegions) + 2), 400);
  ASSERT_TRUE(s);
  RegionCache cache;
  auto regionAt = [&](int i) { return PixelRect{i * side, 0, (i + 1) * side, side}; };
  const std::vector<PaintItem> items{{&fuse, 1, {0, 0, 1, 1}}};
  const int count = static_cast<int>(RegionCache::kMostRegions);
  for (int i = 0; i < count; ++i) cache.keep(regionAt(i), items, 0, s.get());
  // The first is used again, so the second is the least recently used when one more comes.
  ASSERT_TRUE(cache.restore(regionAt(0), items, 0, s.get()));
  cache.keep(regionAt(count), items, 0, s.get());
  EXPECT_TRUE(cache.restore(regionAt(0), items, 0, s.get()));
  EXPECT_FALSE(cache.restore(regionAt(1), items, 0, s.get()));
  EXPECT_TRUE(cache.restore(regionAt(count), items, 0, s.get()));
  // A region larger than the largest kept is painted every time.
  const PixelRect large{0, 0, 300, 400};
  ASSERT_GT(large.area(), RegionCache::kLargestRegion);
  cache.keep(large, items, 0, s.get());
  EXPECT_FALSE(cache.restore(large, items, 0, s.get()));
}

}  // namespace
}  // namespace engine
