#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace rankd {

/// Sorts `items` by `less` on up to `threads` threads: runs sorted side by side, then merged in pairs.
/// Below 65,536 items a run, one thread does it all.
template <typename T, typename Less>
void parallelSort(std::vector<T>& items, unsigned threads, Less less) {
  constexpr std::size_t kSmallest = 1 << 16;
  std::size_t runs = std::clamp<std::size_t>(items.size() / kSmallest, 1, std::max(1u, threads));
  std::vector<std::size_t> bounds;
  for (std::size_t r = 0; r <= runs; ++r) bounds.push_back(items.size() * r / runs);
  auto inParallel = [](std::size_t count, auto work) {
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < count; ++i) helpers.emplace_back(work, i);
    work(0);
    for (std::thread& t : helpers) t.join();
  };
  inParallel(runs, [&](std::size_t r) { std::sort(items.begin() + bounds[r], items.begin() + bounds[r + 1], less); });
  for (std::size_t width = 1; width < runs; width *= 2) {
    std::size_t pairs = (runs + 2 * width - 1) / (2 * width);
    inParallel(pairs, [&](std::size_t p) {
      std::size_t first = 2 * width * p;
      if (first + width >= runs) return;
      std::inplace_merge(items.begin() + bounds[first], items.begin() + bounds[first + width],
                         items.begin() + bounds[std::min(first + 2 * width, runs)], less);
    });
  }
}

}  // namespace rankd
