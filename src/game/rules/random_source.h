#pragma once
// The one source of random whole numbers the rules draw from. The scene passes in an
// adapter over the engine's seeded generator; tests pass a scripted or seeded one.

#include <cstdint>
#include <random>

namespace quobs {

/// Uniform whole numbers on demand.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  /// A whole number drawn uniformly from lo to hi, both included (lo <= hi).
  virtual int range(int lo, int hi) = 0;
};

/// A RandomSource over std::mt19937 with its own bounded draw (not a library distribution),
/// so a seed gives the same numbers with every standard library.
class SeededRandom final : public RandomSource {
 public:
  /// A source started from seed.
  explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}
  /// See RandomSource::range.
  int range(int lo, int hi) override;

 private:
  std::mt19937 engine_;
};

}  // namespace quobs
