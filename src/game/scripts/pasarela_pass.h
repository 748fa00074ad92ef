#pragma once
// The post-game pass against the game database: the rules' inputs read from the cached rows,
// and the plan stored as one transaction, so a kill or a failed write leaves either the whole
// pass (unlocks, quobs, games, gift-box counter) or none of it.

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

/// Plans the pass for this game from db's cached rows and stores it in one transaction. Returns
/// the plan once committed; nullopt when it was not, with nothing stored and the cached rows as
/// they were (the database logged why).
std::optional<PasarelaPass> storePasarelaPass(Database& db, const TablaPartida& tabla, const LogroTable& terms);

}  // namespace quobs
