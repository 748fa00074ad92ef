#pragma once
// The record check after every game. It runs as the game ends (the final banner shows): the
// game's score is stored as the mode's last score and, when it beats the mode's record, as the
// new record, in one transaction with the game's tally kept for its evaluation; a new record is
// then submitted to the ranking service. The scene `pasarela_intermedia_record`, after the
// banner, shows nothing and leads to `record_conseguido` or straight on to `pasarela_intermedia`.

#include "game/screen.h"

namespace quobs {

class Database;
class RankingClient;
struct SceneContext;

/// The record check of the tally the context holds (the game that just ended, or one the
/// automation handed over): takes it, stores it (storeFinishedGame), submits a new record, and
/// leaves `nuevoRecord` and, for a new record, `record` in the context. Nothing when the context
/// holds no tally.
void checkFinishedGame(SceneContext& context, Database& db, RankingClient& ranking);

/// The pass-through scene `pasarela_intermedia_record`.
class PasarelaIntermediaRecord : public Screen {
 public:
  /// The scene over services.
  explicit PasarelaIntermediaRecord(const ScreenServices& services) : Screen(services) {}

  /// Removes every other scene, checks a tally still waiting, and leads on by the check.
  void enter() override;
};

}  // namespace quobs
