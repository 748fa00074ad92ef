#pragma once

#include <cstdint>

namespace engine {

/// The app's one seeded generator. Its draws depend only on the seed (no library-defined
/// distributions), so a seed replays the same game on every platform.
class Random {
 public:
  /// A generator started from seed.
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  /// Restarts the sequence from seed.
  void reseed(std::uint64_t seed);
  /// Whole number drawn uniformly from lo to hi, both included (lo <= hi).
  int range(int lo, int hi);
  /// Real number drawn uniformly from [0, 1).
  double uniform();
  /// Next raw 64-bit draw.
  std::uint64_t next();

 private:
  std::uint64_t state_[4] = {};
};

}  // namespace engine
