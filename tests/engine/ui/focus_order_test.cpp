#include "engine/ui/focus_order.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

Bounds box(double cx, double cy, double w = 40, double h = 20) { return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2}; }

// A hub-like screen: a row of two at the top (the right one a little higher), a wide button
// alone below, and a row of three at the bottom, listed out of order.
const std::vector<Bounds> kScreen = {
    box(160, 300, 200, 40),  // 0: the wide one
    box(250, 96),            // 1: top right, 4 higher than top left
    box(70, 100),            // 2: top left
    box(260, 500),           // 3: bottom right
    box(60, 500),            // 4: bottom left
    box(160, 502),           // 5: bottom middle
};

TEST(FocusOrder, ReadsRowsTopToBottomEachLeftToRight) {
  EXPECT_EQ(readingOrder(kScreen), (std::vector<int>{2, 1, 0, 4, 5, 3}));
}

struct MoveCase {
  const char* name;
  int from;
  FocusMove move;
  int expected;
};

const MoveCase kMoves[] = {
    {"nothing focused: Tab starts at the first", -1, FocusMove::next, 2},
    {"nothing focused: Shift-Tab starts at the last", -1, FocusMove::previous, 3},
    {"nothing focused: down starts at the first", -1, FocusMove::down, 2},
    {"nothing focused: up starts at the last", -1, FocusMove::up, 3},
    {"Tab goes along the row", 2, FocusMove::next, 1},
    {"Tab goes to the next row", 1, FocusMove::next, 0},
    {"Tab wraps after the last", 3, FocusMove::next, 2},
    {"Shift-Tab wraps before the first", 2, FocusMove::previous, 3},
    {"down from the top left to the wide one", 2, FocusMove::down, 0},
    {"down from the wide one to the one beneath", 0, FocusMove::down, 5},
    {"up from the bottom left to the wide one", 4, FocusMove::up, 0},
    {"right along the bottom row", 4, FocusMove::right, 5},
    {"left along the top row", 1, FocusMove::left, 2},
    {"right at the row's end stays", 3, FocusMove::right, 3},
    {"up at the top stays", 1, FocusMove::up, 1},
};

TEST(FocusOrder, MovesByTabAndArrows) {
  for (const auto& c : kMoves) EXPECT_EQ(chooseFocus(kScreen, c.from, c.move), c.expected) << c.name;
}

TEST(FocusOrder, NoCandidatesNoFocus) {
  EXPECT_EQ(chooseFocus({}, -1, FocusMove::next), -1);
  EXPECT_EQ(chooseFocus({}, 0, FocusMove::down), -1);
}

}  // namespace
}  // namespace engine
