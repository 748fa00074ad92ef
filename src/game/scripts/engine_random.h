#pragma once
// The rules' random source over the app's one seeded generator, for every screen that draws.

#include "engine/core/random.h"
#include "game/rules/random_source.h"

namespace quobs {

/// The rules' random source over the app's one seeded generator.
class EngineRandom final : public RandomSource {
 public:
  /// A source drawing from random, which must outlive it.
  explicit EngineRandom(engine::Random& random) : random_(random) {}
  /// See RandomSource::range.
  int range(int lo, int hi) override { return random_.range(lo, hi); }

 private:
  engine::Random& random_;
};

}  // namespace quobs
