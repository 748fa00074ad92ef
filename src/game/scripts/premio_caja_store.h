#pragma once
// The gift box against the game database: U counted from the cached `logros` rows, and the
// prize paid with the counter's reset and the first-visit flag as one transaction, so closing the
// program on the egg screen keeps all of them or, after a failed write, none.

#include <cstdint>
#include <vector>

#include "game/rules/premio_caja.h"
#include "game/scripts/data/database.h"

namespace quobs {

/// U: the cached rows of ids 1 to 40 (held in id order) whose `block` is 1; 41 to 45 are not counted.
int unlockedOrdinary(const std::vector<LogroRow>& logros);

/// The values a prize may change, from the cached global row (absent values read as 0).
PrizeStock prizeStockFrom(const GlobalRow& global);

/// Pays `premio` of kind into db, spends the box (`partidas_jugadas_cajas` 0) and stores
/// `entra_caja` 1 when it was 0, as one transaction; a "modo" prize also sets the cached
/// `premio_caja`, which `setPremioCaja` leaves alone. Whether it committed; when not, nothing
/// stored or cached changed.
bool storePrize(Database& db, PrizeKind kind, std::int64_t premio);

}  // namespace quobs
