#pragma once

// The ranking an attacker builds against an index whose node priorities are a known function of the
// device handle (as the index's once were: a fixed seed in the source). Ids that sort before every
// other id get handles 0, 1, 2, ... in id order when the embedded store loads; sending one score from
// each of them in order of falling priority lines the key order up with the heap order, and a treap
// becomes a chain as deep as the ranking is long. Header-only: the benchmarks use it too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace rankd::crafted {

/// Crafted device `i`: "!" sorts before digits and letters, and zero padding keeps id order numeric.
inline std::string id(std::uint32_t i) {
  char text[16];
  std::snprintf(text, sizeof text, "!%07u", i);
  return text;
}

/// The priority the index once gave handle `n`: the murmur3 finaliser over the handle and a seed
/// every copy of the program shared.
inline std::uint32_t formerPriority(std::uint32_t n) {
  constexpr std::uint64_t kSeed = 0x9e3779b97f4a7c15ULL;
  std::uint32_t h = n ^ static_cast<std::uint32_t>(kSeed ^ (kSeed >> 32));
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

/// Crafted devices 0 to count - 1 in the order the attacker sends their submissions (all with the same
/// score, so arrival decides): highest former priority first, ties to the lower handle as that index
/// broke them.
inline std::vector<std::uint32_t> sendingOrder(std::uint32_t count) {
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [](std::uint32_t a, std::uint32_t b) {
    std::uint32_t pa = formerPriority(a);
    std::uint32_t pb = formerPriority(b);
    return pa != pb ? pa > pb : a < b;
  });
  return order;
}

}  // namespace rankd::crafted
