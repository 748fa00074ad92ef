#pragma once
// The achievement evaluation after every game: shows nothing; in one pass it unlocks and pays the
// achievements the game earned, credits its score, counts it and advances the gift-box counter,
// then leads to the first unlocked screen, or to the mode hub when nothing was unlocked.

#include "game/screen.h"

namespace quobs {

/// The pass-through scene `pasarela_intermedia`.
class PasarelaIntermedia : public Screen {
 public:
  /// The scene over services.
  explicit PasarelaIntermedia(const ScreenServices& services) : Screen(services) {}

  /// Removes every other scene, stores the pass and goes to `logro_conseguido` or `store`.
  void enter() override;
};

}  // namespace quobs
