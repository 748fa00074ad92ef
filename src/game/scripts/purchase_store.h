#pragma once
// Purchases, spends and the gift-box counter reset against the game database: the rules' inputs
// read from the cached rows, and every action's writes stored as one transaction, so a kill or a
// failed write leaves the whole action or none of it and the cached rows match what was stored.

#include <cstdint>
#include <optional>
#include <string>

#include "game/rules/power_bar.h"
#include "game/rules/purchase.h"
#include "game/scripts/data/database.h"

namespace quobs {

/// The stock of slot in the cached global row (the middle reads `mixed`).
std::int64_t stockOf(const GlobalRow& global, PowerSlot slot);
/// The currency of the cached global row.
Wallet walletFrom(const GlobalRow& global);
/// The upgrade state of modo from the cached global row and `upgrate` rows.
UpgradeState upgradeStateFrom(const GlobalRow& global, const std::vector<UpgrateRow>& upgrate, int modo);

/// Buys five of slot at its price from db's cached rows and stores count, total and quobs spent in
/// one transaction. Not bought when the quobs fall short or the transaction did not commit (the
/// database logged why); then nothing changed.
PowerUpPurchase storePowerUpPurchase(Database& db, PowerSlot slot, std::optional<std::string> event);

/// Buys one upgrade level of modo and stores budget, total and level in one transaction; refused
/// as `buyUpgrade` refuses, and as a shortage when the transaction did not commit.
UpgradePurchase storeUpgrade(Database& db, int modo);

/// `restaSpecial` of slot: stores the lowered stock and the raised lifetime counter in one
/// transaction and marks the tally. None when it did not commit (stock and counters unchanged).
std::optional<SpendPlan> storeSpend(Database& db, PowerSlot slot, int modo, TablaPartida& tally);

}  // namespace quobs
