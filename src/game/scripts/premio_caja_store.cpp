#include "game/scripts/premio_caja_store.h"

#include <algorithm>
#include <cstddef>

#include "game/rules/logros.h"

namespace quobs {

int unlockedOrdinary(const std::vector<LogroRow>& logros) {
  // The rows are cached in id order: row k is achievement k + 1.
  const std::size_t n = std::min<std::size_t>(logros.size(), kLogrosOrdinarios);
  // Only rows up to kLogrosOrdinarios are examined, and a shorter cache is counted to its end; an
  // absent block counts as locked.
  return static_cast<int>(std::count_if(logros.begin(), logros.begin() + static_cast<std::ptrdiff_t>(n),
                                        [](const LogroRow& row) { return row.block.value_or(0) == 1; }));
}

PrizeStock prizeStockFrom(const GlobalRow& global) {
  return {global.total_quobs.value_or(0), global.atomize.value_or(0), global.mixed.value_or(0),
          global.clone.value_or(0), global.premio_caja.value_or(0)};
}

bool storePrize(Database& db, PrizeKind kind, std::int64_t premio) {
  GlobalRow& global = db.getGlobal();
  const PrizeStock after = payPrize(prizeStockFrom(global), kind, premio);
  return db.transaction([&] {
    db.setPartidasJugadasCajas(0);
    if (global.entra_caja.value_or(0) == 0) db.setEntraCaja();
    switch (kind) {
      case PrizeKind::quobs: db.setTotalQuobs(after.total_quobs); break;
      case PrizeKind::atomize: db.setAtomize(after.atomize); break;
      case PrizeKind::mixed: db.setMixed(after.mixed); break;
      case PrizeKind::clone: db.setClone(after.clone); break;
      case PrizeKind::modo:
        // The game spends the bonus from the cached value; a failed commit restores it.
        if (db.setPremioCaja(after.premio_caja)) db.setCachedPremioCaja(after.premio_caja);
        break;
      case PrizeKind::nothing: break;
    }
  });
}

}  // namespace quobs
