#pragma once
// What a finished game stores, in two transactions: at the end of the game its record check
// together with its tally kept as a pending game, and at its evaluation the post-game pass
// together with the clearing of that pending game. A kill or a failed write leaves each step
// whole or not at all, so a game closed anywhere between its end and the hub is evaluated at
// the next start, once.

#include <optional>
#include <vector>

#include "game/rules/logros.h"
#include "game/scripts/data/database.h"

namespace quobs {

struct Archivement;

/// The rules' view of the cached global and `logros` rows. An id with no cached `logros` row
/// reads as unlocked, so it is never paid for a row that cannot be marked.
LogroState logroStateFrom(const GlobalRow& global, const std::vector<LogroRow>& logros);

/// `necesario` and `premio` by id from the language table's achievement records.
LogroTable logroTableFrom(const std::vector<Archivement>& archivements);

/// A finished game of modo as the row that keeps it until its evaluation, and the tally back.
PartidaPendienteRow partidaPendienteFrom(int modo, const TablaPartida& tabla);
TablaPartida tablaPartidaFrom(const PartidaPendienteRow& row);

/// The outcome of the record check of a finished game.
struct RecordCheck {
  /// The score beats the mode's stored record.
  bool newRecord = false;
  /// The game's score.
  std::int64_t score = 0;
  /// The check and the pending game were committed (nothing of either otherwise).
  bool stored = false;
};

/// The record check of a finished game of modo, stored in one transaction: the score as the
/// mode's last score; when it beats the mode's record, the record, marked not yet confirmed by
/// the ranking service; and the tally as a pending game for the evaluation.
RecordCheck storeFinishedGame(Database& db, int modo, const TablaPartida& tabla);

/// Plans the pass for the pending game from db's cached rows and stores it in one transaction
/// that also clears the pending game. Returns the plan once committed; nullopt when it was not,
/// with nothing stored, the pending game kept and the cached rows as they were (the database
/// logged why).
std::optional<PasarelaPass> storePasarelaPass(Database& db, const PartidaPendienteRow& pending,
                                              const LogroTable& terms);

}  // namespace quobs
