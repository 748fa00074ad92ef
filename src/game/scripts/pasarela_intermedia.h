#pragma once
// The achievement evaluation after every game: shows nothing; for each pending game, oldest first,
// in one pass stored with the clearing of that game's tally, it unlocks and pays the achievements
// the game earned, credits its score, counts it and advances the gift-box counter; then it leads to
// the first unlocked screen, or to the mode hub of the last game's mode when nothing was unlocked.
// A start that finds a pending game comes here before the main menu.

#include "game/screen.h"

namespace quobs {

/// The pass-through scene `pasarela_intermedia`.
class PasarelaIntermedia : public Screen {
 public:
  /// The scene over services.
  explicit PasarelaIntermedia(const ScreenServices& services) : Screen(services) {}

  /// Removes every other scene, stores the pass of every pending game and goes to
  /// `logro_conseguido` or `store`.
  void enter() override;
};

}  // namespace quobs
