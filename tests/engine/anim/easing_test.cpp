/*
 * Checks the easing curves against values worked out by hand from their formulas. A table of cases
 * feeds one parameterized test, and a separate test covers the first moments of the elastic curve,
 * where a wrong sign would show as a jump.
 */
#include "engine/anim/easing.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct EasingCase {
  const char* name;
  Easing f;
  double t, expected;
};

class EasingTest : public ::testing::TestWithParam<EasingCase> {};

TEST_P(EasingTest, HasItsValue) {
  const auto& c = GetParam();
  // The tolerance only absorbs rounding. For elastic at 0.15 the sine's argument is pi/2, so the
  // value is 1 + 2^(-1.5), about 1.35355; at 0.3 the sine is -1, giving 1 - 2^(-3) = 0.875.
  EXPECT_NEAR(c.f(c.t), c.expected, 1e-12) << c.name << " at " << c.t;
}

// Elastic: f(t) = 1 + 2^(-10t) sin((t - 0.075) 2 pi / 0.3), starting at 0, overshooting, ending at 1.
INSTANTIATE_TEST_SUITE_P(
    Values, EasingTest,
    ::testing::Values(EasingCase{"elastic", easing::outElastic, 0, 0},
                      EasingCase{"elastic", easing::outElastic, 0.075, 1},
                      EasingCase{"elastic", easing::outElastic, 0.15, 1.3535533905932737},
                      EasingCase{"elastic", easing::outElastic, 0.3, 0.875},
                      EasingCase{"elastic", easing::outElastic, 0.5, 1.015625},
                      EasingCase{"elastic", easing::outElastic, 0.9, 0.998046875},
                      EasingCase{"elastic", easing::outElastic, 1, 1},
                      EasingCase{"bounce", easing::outBounce, 0, 0},
                      EasingCase{"bounce", easing::outBounce, 0.2, 0.3025},
                      EasingCase{"bounce", easing::outBounce, 0.5, 0.765625},
                      EasingCase{"bounce", easing::outBounce, 0.8, 0.94},
                      EasingCase{"bounce", easing::outBounce, 1, 1},
                      EasingCase{"cubic", easing::outCubic, 0.5, 0.875},
                      EasingCase{"cubic", easing::outCubic, 1, 1},
                      EasingCase{"linear", easing::linear, 0.25, 0.25}));

TEST(Easing, ElasticStartsWithoutAJump) {
  // Just after the start the curve is still near 0 (the minus-sign reading of the formula would
  // jump to 2 here).
  EXPECT_LT(easing::outElastic(0.01), 0.3);
  // At 0.01 the formula gives about 0.09, so the curve has left 0 without dipping below it.
  EXPECT_GT(easing::outElastic(0.01), 0);
}

}  // namespace
}  // namespace engine
