#include "game/scripts/purchase_store.h"

#include "game/scripts/stored_totals.h"

namespace quobs {

namespace {

// The middle slot is kept in the mixed column. The final return is reached only by a value outside
// the enumeration.
bool setStock(Database& db, PowerSlot slot, std::int64_t n) {
  switch (slot) {
    case PowerSlot::atomize: return db.setAtomize(n);
    case PowerSlot::middle: return db.setMixed(n);
    case PowerSlot::clone: return db.setClone(n);
  }
  return false;
}

// Takes a column rather than a slot: there are four counters for three slots, and restaSpecial's
// plan says which one to write.
bool setGastados(Database& db, GastadosColumn column, std::int64_t n) {
  switch (column) {
    case GastadosColumn::atomize: return db.setAtomizeGastados(n);
    case GastadosColumn::mixed: return db.setMixedGastados(n);
    case GastadosColumn::desactive: return db.setDesactiveGastados(n);
    case GastadosColumn::clone: return db.setCloneGastados(n);
  }
  return false;
}

}  // namespace

std::int64_t stockOf(const GlobalRow& global, PowerSlot slot) {
  switch (slot) {
    case PowerSlot::atomize: return global.atomize.value_or(0);
    case PowerSlot::middle: return global.mixed.value_or(0);
    case PowerSlot::clone: return global.clone.value_or(0);
  }
  return 0;
}

Wallet walletFrom(const GlobalRow& global) {
  return {global.total_quobs.value_or(0), global.quobs_gastados.value_or(0)};
}

UpgradeState upgradeStateFrom(const GlobalRow& g, const std::vector<UpgrateRow>& upgrate, int modo) {
  UpgradeState s{storedTotalsFrom(g), modo, {}};
  for (const UpgrateRow& row : upgrate) s.prices.push_back(modo == 1 ? row.precio_move : row.precio_time);
  return s;
}

PowerUpPurchase storePowerUpPurchase(Database& db, PowerSlot slot, std::optional<std::string> event) {
  const GlobalRow& global = db.getGlobal();
  PowerUpPurchase purchase =
      buyPowerUps(stockOf(global, slot), powerUpPrice(slot), walletFrom(global), std::move(event));
  // A refusal by the rules returns before a transaction is opened, so nothing is written.
  if (!purchase.bought) return purchase;
  const bool committed = db.transaction([&] {
    setStock(db, slot, purchase.count);
    db.setTotalQuobs(purchase.totalQuobs);
    db.setQuobsGastados(purchase.quobsGastados);
  });
  if (committed) return purchase;
  // Nothing was stored: the values as they were, and no event for a purchase that did not happen.
  PowerUpPurchase refused;
  // global refers to the cached row, which holds the old values again after a failed commit, so
  // they can be read back from it here.
  refused.count = stockOf(global, slot);
  refused.totalQuobs = global.total_quobs.value_or(0);
  refused.quobsGastados = global.quobs_gastados.value_or(0);
  return refused;
}

UpgradePurchase storeUpgrade(Database& db, int modo) {
  const GlobalRow& global = db.getGlobal();
  const UpgradeState state = upgradeStateFrom(global, db.getUpgrate(), modo);
  UpgradePurchase purchase = buyUpgrade(state);
  if (!purchase.bought()) return purchase;
  const bool moves = modo == 1;
  const bool committed = db.transaction([&] {
    if (moves) {
      db.setMovimiento(purchase.budget);
    } else {
      db.setTiempo(purchase.budget);
    }
    db.setTotalQuobs(purchase.totalQuobs);
    if (moves) {
      db.setNivelMovimiento(purchase.level);
    } else {
      db.setNivelTiempo(purchase.level);
    }
  });
  if (committed) return purchase;
  // Nothing was stored: answer as the shortage it amounts to, with the values as they were.
  UpgradePurchase refused;
  refused.refusal = UpgradeRefusal::shortage;
  // state was taken before the transaction, so level, budget, total and price all describe the
  // moment before the attempt.
  refused.level = upgradeLevel(state);
  refused.budget = moves ? state.movimiento : state.tiempo;
  refused.totalQuobs = state.total_quobs;
  refused.nextPrice = upgradePrice(state, refused.level);
  return refused;
}

std::optional<SpendPlan> storeSpend(Database& db, PowerSlot slot, int modo, TablaPartida& tally) {
  // The tally is marked only for a spend that was stored.
  TablaPartida marked = tally;
  SpendPlan plan = restaSpecial(slot, modo, storedTotalsFrom(db.getGlobal()), marked);
  const bool committed = db.transaction([&] {
    setStock(db, slot, plan.stock);
    setGastados(db, plan.column, plan.gastados);
  });
  if (!committed) return std::nullopt;
  tally = marked;
  return plan;
}

}  // namespace quobs
