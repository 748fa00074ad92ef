/*
 * Decides purchases from values read beforehand and returns the values to store, changing nothing
 * itself. Power-ups and upgrades follow the same pattern: the result is first filled with the
 * current values, refusals return it at that point, and only then are the price, gain and events
 * applied.
 */
#include "game/rules/purchase.h"

#include <utility>

namespace quobs {

std::string_view powerUpName(PowerSlot slot, int modo) {
  switch (slot) {
    case PowerSlot::atomize: return "atomize";
    case PowerSlot::middle: return modo == 1 ? "mixed" : "desactive";
    case PowerSlot::clone: return "clone";
  }
  return "";
}

std::int64_t powerUpPrice(PowerSlot slot) {
  switch (slot) {
    case PowerSlot::atomize: return 500;
    case PowerSlot::middle: return 1000;
    case PowerSlot::clone: return 5000;
  }
  return 0;
}

std::optional<std::string> purchaseEvent(std::string_view powerUp, Shop shop) {
  // Chosen by the power-up sold, never by its shown name, which the language files translate.
  const char* word = nullptr;
  if (powerUp == "atomize") word = "ATOMIZE";
  if (powerUp == "desactive") word = "DESACTIVE";
  if (powerUp == "mixed") word = "MIXED";
  if (powerUp == "clone") word = "CLONE";
  // Leaves before the concatenation below, which needs a non-null word.
  if (word == nullptr) return std::nullopt;
  return std::string("COMPRA ") + word + (shop == Shop::game ? " desde el GAME" : " desde la STORE");
}

PowerUpPurchase buyPowerUps(std::int64_t count, std::int64_t price, const Wallet& wallet,
                            std::optional<std::string> event) {
  PowerUpPurchase out;
  out.count = count;
  out.totalQuobs = wallet.total_quobs;
  out.quobsGastados = wallet.quobs_gastados;
  // A total equal to the price still buys: 500 quobs at price 500 with 2 owned gives 7 owned, 0
  // quobs and 500 more in `quobsGastados`.
  if (wallet.total_quobs < price) return out;
  out.bought = true;
  out.count = count + kPowerUpsPerPurchase;
  out.totalQuobs = wallet.total_quobs - price;
  out.quobsGastados = wallet.quobs_gastados + price;
  if (event) out.events.push_back(std::move(*event));
  return out;
}

std::int64_t upgradeLevel(const UpgradeState& state) {
  return state.modo == 1 ? state.nivel_movimiento : state.nivel_tiempo;
}

std::optional<std::int64_t> upgradePrice(const UpgradeState& state, std::int64_t level) {
  // Keeps the index below in bounds from both ends: level 1 reads element 0, level 15 element 14,
  // and level 16 has no price.
  if (level < 1 || level >= kNivelMaximo) return std::nullopt;
  if (level > static_cast<std::int64_t>(state.prices.size())) return std::nullopt;
  // The element may itself be empty, which callers see as no price.
  return state.prices[level - 1];
}

UpgradePurchase buyUpgrade(const UpgradeState& state) {
  const bool moves = state.modo == 1;
  const std::int64_t level = upgradeLevel(state);
  UpgradePurchase out;
  out.level = level;
  out.budget = moves ? state.movimiento : state.tiempo;
  out.totalQuobs = state.total_quobs;
  // Set before the refusals, so a shortage still reports the price that could not be paid.
  out.nextPrice = upgradePrice(state, level);
  // Must come before the price test, because the top level has no price either and would be
  // reported as `noPrice`.
  if (level >= kNivelMaximo) {
    out.refusal = UpgradeRefusal::maximo;
    return out;
  }
  if (!out.nextPrice) {
    out.refusal = UpgradeRefusal::noPrice;
    return out;
  }
  // Copied out because `nextPrice` is overwritten with the following level's price further down.
  const std::int64_t price = *out.nextPrice;
  if (state.total_quobs < price) {
    out.refusal = UpgradeRefusal::shortage;
    return out;
  }
  // Both levels still at 1: no upgrade was ever bought in either mode.
  if (state.nivel_tiempo == 1 && state.nivel_movimiento == 1) {
    out.events.push_back("Hace el primer upgrade en la partida numero: " + std::to_string(state.partidas_jugadas));
  }
  // This event carries the level before the purchase, while the extra one for moves carries the
  // level after: going from 3 to 4 logs 3 here and 4 there.
  out.events.push_back(std::string(moves ? "UPGRADE VUD-OVIR NIVEL: " : "UPGRADE VEZ-OZU NIVEL: ") +
                       std::to_string(level));
  out.level = level + 1;
  out.budget += kUpgradeStep;
  out.totalQuobs -= price;
  // Looked up with the raised level, so buying level 16 leaves it empty.
  out.nextPrice = upgradePrice(state, out.level);
  if (moves) out.events.push_back("COMPRA UPGRADE VUD-OVIR NUMERO: " + std::to_string(out.level));
  return out;
}

}  // namespace quobs
