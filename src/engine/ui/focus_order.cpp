/*
 * Picks which control gets the focus next from bounding boxes alone, keeping no state between
 * calls. chooseFocus has readingOrder sort the boxes, which settles the tab moves and a first
 * focus; an arrow from a focused control ignores that order and scores the boxes by the distance
 * between centres. Results are indices into the caller's vector, so current must come from the
 * same vector.
 */
#include "engine/ui/focus_order.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

double centreX(const Bounds& b) { return (b.xMin + b.xMax) / 2; }
double centreY(const Bounds& b) { return (b.yMin + b.yMax) / 2; }

}  // namespace

std::vector<int> readingOrder(const std::vector<Bounds>& candidates) {
  std::vector<int> byY(candidates.size());
  for (std::size_t i = 0; i < byY.size(); ++i) byY[i] = static_cast<int>(i);
  std::stable_sort(byY.begin(), byY.end(),
                   [&](int a, int b) { return centreY(candidates[a]) < centreY(candidates[b]); });
  std::vector<int> order;
  std::size_t rowStart = 0;
  while (rowStart < byY.size()) {
    const Bounds& first = candidates[byY[rowStart]];
    // Only the row's first box sets the limit, so a row cannot creep downwards: if that box spans
    // 0 to 40, a centre at 40 joins and one at 41 starts the next row. Starting one past rowStart
    // takes at least one box per pass, so the loop ends.
    std::size_t rowEnd = rowStart + 1;
    while (rowEnd < byY.size() && centreY(candidates[byY[rowEnd]]) <= first.yMax) ++rowEnd;
    std::vector<int> row(byY.begin() + static_cast<std::ptrdiff_t>(rowStart),
                         byY.begin() + static_cast<std::ptrdiff_t>(rowEnd));
    std::stable_sort(row.begin(), row.end(),
                     [&](int a, int b) { return centreX(candidates[a]) < centreX(candidates[b]); });
    order.insert(order.end(), row.begin(), row.end());
    rowStart = rowEnd;
  }
  return order;
}

int chooseFocus(const std::vector<Bounds>& candidates, int current, FocusMove move) {
  if (candidates.empty()) return -1;
  const std::vector<int> order = readingOrder(candidates);
  const bool forward = move == FocusMove::next || move == FocusMove::down || move == FocusMove::right;
  if (current < 0 || current >= static_cast<int>(candidates.size())) return forward ? order.front() : order.back();
  const int n = static_cast<int>(order.size());
  const int at = static_cast<int>(std::find(order.begin(), order.end(), current) - order.begin());
  if (move == FocusMove::next) return order[(at + 1) % n];
  // Adding n first keeps the left side of % from going negative: from place 0 of 4, (0 + 4 - 1) %
  // 4 gives 3, the last.
  if (move == FocusMove::previous) return order[(at + n - 1) % n];
  // The nearest control whose centre lies that way, a step aside counting twice a step ahead.
  const double cx = centreX(candidates[current]), cy = centreY(candidates[current]);
  int best = current;
  double bestScore = std::numeric_limits<double>::infinity();
  for (int i = 0; i < static_cast<int>(candidates.size()); ++i) {
    if (i == current) continue;
    const double dx = centreX(candidates[i]) - cx, dy = centreY(candidates[i]) - cy;
    double ahead = 0, aside = 0;
    switch (move) {
      case FocusMove::up: ahead = -dy; aside = dx; break;
      case FocusMove::down: ahead = dy; aside = dx; break;
      case FocusMove::left: ahead = -dx; aside = dy; break;
      default: ahead = dx; aside = dy; break;
    }
    if (ahead <= 0.5) continue;
    // A box 100 ahead and level scores 100, one 60 ahead but 30 aside scores 120, so the farther
    // one wins. On a tie the lower index stays, because the test below is strict.
    const double score = ahead + 2 * std::abs(aside);
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

}  // namespace engine
