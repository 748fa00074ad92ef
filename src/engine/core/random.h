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

/// A seed from the system's entropy, for a run that was given none.
std::uint64_t entropySeed();

/// The seeds of replayable stretches of play (a game's board): the first is the run's own seed,
/// each later one is drawn from a generator of its own, so no other draw of the run moves them.
/// A run started with any seed this gave deals that stretch again as its first.
class SeedSequence {
 public:
  /// A sequence that starts with runSeed.
  explicit SeedSequence(std::uint64_t runSeed) : first_(runSeed), draws_(runSeed ^ kDrawsApart) {}
  /// The next seed.
  std::uint64_t next();

 private:
  // Keeps the later seeds apart from the run generator's own draws of the same seed.
  static constexpr std::uint64_t kDrawsApart = 0x5eed5eed5eed5eedULL;
  std::uint64_t first_;
  bool firstTaken_ = false;
  Random draws_;
};

}  // namespace engine
