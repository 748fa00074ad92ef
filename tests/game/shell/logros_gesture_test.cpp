#include "game/scripts/logros_gesture.h"

#include <gtest/gtest.h>

namespace quobs {
namespace {

struct GestureCase {
  LogrosTouch touch;
  double d;
  int page;
  bool insideCard;
  bool sliding;
  LogrosGesture expected;
};

TEST(LogrosGesture, ReleaseTable) {
  using G = LogrosGesture;
  const LogrosTouch bg = LogrosTouch::background, card = LogrosTouch::card;
  const GestureCase cases[] = {
      // The background turns beyond 2, in both directions, within the nine pages.
      {bg, 2.5, 4, false, false, G::nextPage},
      {bg, -2.5, 4, false, false, G::previousPage},
      {bg, 2, 4, false, false, G::none},
      {bg, -2, 4, false, false, G::none},
      {bg, 40, 9, false, false, G::none},
      {bg, -40, 1, false, false, G::none},
      {bg, 0, 4, false, false, G::none},
      // A card turns beyond 5; within it a tap on the card opens the detail.
      {card, 5.5, 4, true, false, G::nextPage},
      {card, -5.5, 4, false, false, G::previousPage},
      {card, 5, 4, true, false, G::none},
      {card, -5, 4, true, false, G::none},
      {card, 3, 4, true, false, G::openDetail},
      {card, -4.9, 4, true, false, G::openDetail},
      {card, 3, 4, false, false, G::none},
      // At either end a swipe beyond 5 neither turns nor taps.
      {card, 30, 9, true, false, G::none},
      {card, -30, 1, true, false, G::none},
      // While the list slides, nothing is taken.
      {bg, 30, 4, false, true, G::none},
      {card, 0, 4, true, true, G::none},
  };
  for (const GestureCase& c : cases) {
    EXPECT_EQ(judgeLogrosRelease(c.touch, c.d, c.page, c.insideCard, c.sliding), c.expected)
        << (c.touch == card ? "card" : "background") << " d=" << c.d << " page " << c.page
        << (c.insideCard ? " inside" : "") << (c.sliding ? " sliding" : "");
  }
}

TEST(LogrosGesture, CardPlaces) {
  const int cases[][3] = {{1, 1, 1}, {5, 1, 5}, {6, 2, 1}, {20, 4, 5}, {21, 5, 1}, {40, 8, 5}, {41, 9, 1}, {45, 9, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(logroPage(c[0]), c[1]) << "id " << c[0];
    EXPECT_EQ(logroRow(c[0]), c[2]) << "id " << c[0];
  }
}

}  // namespace
}  // namespace quobs
