#pragma once
// The record check after every game: shows nothing, stores the game's score as the mode's last
// score and, when it beats the mode's record, the new record, then submits it to the ranking
// service and goes on to `record_conseguido`; otherwise straight on to `pasarela_intermedia`.

#include "game/screen.h"

namespace quobs {

/// The pass-through scene `pasarela_intermedia_record`.
class PasarelaIntermediaRecord : public Screen {
 public:
  /// The scene over services.
  explicit PasarelaIntermediaRecord(const ScreenServices& services) : Screen(services) {}

  /// Removes every other scene, checks and stores the record of the tally, and moves on.
  void enter() override;
};

}  // namespace quobs
