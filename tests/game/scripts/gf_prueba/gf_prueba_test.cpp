// The currency counter: its text follows the total, its pill keeps the size it was built with.

#include "game/scripts/gf_prueba.h"

#include <gtest/gtest.h>

#include "screen_rig.h"

namespace quobs {
namespace {

// Builds counters in the view of an empty scene that a screen rig puts up, then reads back their
// label, pill and group. The first test changes the total after construction and compares sizes.
// The second asks for a fit into 240 and expects the nine-digit counter to shrink while the
// one-digit one keeps scale 1.
class Blank : public Screen {
 public:
  using Screen::Screen;
};

TEST(QuobsTotales, ThePillIsSizedOnceForTheTotalItWasBuiltWith) {
  testing::ScreenRig rig;
  rig.show("blank", [](const ScreenServices& s) { return std::make_unique<Blank>(s); });
  engine::Scene* scene = rig.app->scenes().find("blank");
  ASSERT_NE(scene, nullptr);
  QuobsTotales counter(scene->view(), kFallbackFont, 999);
  EXPECT_EQ(counter.text().text(), "999 QUOBS");
  const double built = counter.pill().width();
  EXPECT_DOUBLE_EQ(built, counter.text().width() + 50);
  EXPECT_DOUBLE_EQ(counter.pill().height(), counter.text().height() + 8);

  counter.setQuobsTotalesText(1000);
  EXPECT_EQ(counter.text().text(), "1000 QUOBS");
  // This gives the next check its force: were 1000 no wider than 999, a pill that followed its
  // text would pass too.
  EXPECT_GT(counter.text().width() + 50, built);
  EXPECT_DOUBLE_EQ(counter.pill().width(), built);
}

TEST(QuobsTotales, ALargeTotalIsScaledDownToTheRoomItHas) {
  testing::ScreenRig rig;
  rig.show("blank", [](const ScreenServices& s) { return std::make_unique<Blank>(s); });
  engine::Scene* scene = rig.app->scenes().find("blank");
  QuobsTotales small(scene->view(), kFallbackFont, 5);
  small.fitWidth(240);
  EXPECT_DOUBLE_EQ(small.group()->xScale, 1);
  QuobsTotales large(scene->view(), kFallbackFont, 123456789);
  large.fitWidth(240);
  EXPECT_LT(large.group()->xScale, 1);
  EXPECT_NEAR(large.pill().width() * large.group()->xScale, 240, 1e-9);
}

}  // namespace
}  // namespace quobs
