// Which regions a frame draws again: the diff of two frames' drawing calls, and their merging.

#include "engine/display/damage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Three objects in a row, back to front.
const int a = 0, b = 0, c = 0;
const PixelRect boxA{0, 0, 10, 10}, boxB{100, 0, 110, 10}, boxC{5, 5, 20, 20};
const std::vector<PaintItem> before{{&a, 1, boxA}, {&b, 2, boxB}, {&c, 3, boxC}};

struct DiffCase {
  std::string name;
  std::vector<PaintItem> after;
  std::vector<PixelRect> damage;
};

class FrameDiff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(FrameDiff, DrawsAgainWhereSomethingChanged) {
  EXPECT_EQ(damageBetween(before, GetParam().after), GetParam().damage);
}

const PixelRect movedB{200, 0, 210, 10};
INSTANTIATE_TEST_SUITE_P(Cases, FrameDiff,
                         ::testing::Values(
                             DiffCase{"same", before, {}},
                             DiffCase{"moved", {{&a, 1, boxA}, {&b, 2, movedB}, {&c, 3, boxC}}, {boxB, movedB}},
                             DiffCase{"looks_different", {{&a, 1, boxA}, {&b, 9, boxB}, {&c, 3, boxC}}, {boxB, boxB}},
                             DiffCase{"gone", {{&a, 1, boxA}, {&c, 3, boxC}}, {boxB}},
                             DiffCase{"new", {{&a, 1, boxA}, {&b, 2, boxB}, {&c, 3, boxC}, {&movedB, 4, movedB}},
                                      {movedB}},
                             // a brought in front of c: drawn again where it lies, over c.
                             DiffCase{"reordered", {{&b, 2, boxB}, {&c, 3, boxC}, {&a, 1, boxA}}, {boxA}}),
                         [](const auto& info) { return info.param.name; });

TEST(MergeRegions, JoinsNearBoxesKeepsFarOnesApartAndCutsToTheScreen) {
  const PixelRect screen{0, 0, 640, 1136};
  // Overlapping and touching boxes become one; a far one stays its own region.
  const auto regions = mergeRegions({{0, 0, 10, 10}, {10, 0, 20, 10}, {5, 5, 15, 30}, {500, 900, 520, 920}}, screen, 6);
  EXPECT_EQ(regions, (std::vector<PixelRect>{{0, 0, 20, 30}, {500, 900, 520, 920}}));
  EXPECT_EQ(mergeRegions({{-50, -50, 10, 10}, {630, 1130, 700, 1200}}, screen, 6),
            (std::vector<PixelRect>{{0, 0, 10, 10}, {630, 1130, 640, 1136}}));
  EXPECT_TRUE(mergeRegions({{700, 0, 800, 10}}, screen, 6).empty()) << "off the screen draws nothing";
  // Two bombs' fuses in one column, a row apart: joined, the region would redraw the pieces between.
  EXPECT_EQ(mergeRegions({{68, 266, 144, 342}, {68, 358, 144, 434}}, screen, 6),
            (std::vector<PixelRect>{{68, 266, 144, 342}, {68, 358, 144, 434}}));
  // Boxes a few pixels apart cost less joined than walked twice.
  EXPECT_EQ(mergeRegions({{0, 0, 100, 20}, {0, 24, 100, 44}}, screen, 6), (std::vector<PixelRect>{{0, 0, 100, 44}}));
}

TEST(MergeRegions, TooManyOrTooLargeBecomeOneBox) {
  const PixelRect screen{0, 0, 640, 1136};
  std::vector<PixelRect> scattered;
  for (int i = 0; i < 8; ++i) scattered.push_back({i * 80, i * 140, i * 80 + 4, i * 140 + 4});
  EXPECT_EQ(mergeRegions(scattered, screen, 6), std::vector<PixelRect>{screen}) << "their joint box is the screen";
  EXPECT_EQ(mergeRegions({{0, 0, 640, 800}}, screen, 6), std::vector<PixelRect>{screen});
  EXPECT_EQ(mergeRegions({{0, 0, 4, 4}, {0, 200, 4, 204}, {0, 400, 4, 404}}, screen, 2),
            std::vector<PixelRect>{(PixelRect{0, 0, 4, 404})});
}

}  // namespace
}  // namespace engine
