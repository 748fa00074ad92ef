#pragma once
// Purchases as plain rules: five of a power-up for a fixed price, one upgrade level of a mode's
// budget. Each function decides from the values read before the purchase and returns the values
// to store and the analytics events to log; the screens store them in one transaction and play
// the outcome out (sounds, counts, the counter).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/stored_totals.h"

namespace quobs {

/// Power-ups come in fives.
inline constexpr int kPowerUpsPerPurchase = 5;
/// The highest upgrade level; 15 levels can be bought per mode.
inline constexpr int kNivelMaximo = 16;
/// Seconds ("VEZ-OZU") or moves ("VUD-OVIR") one upgrade level adds to the budget.
inline constexpr int kUpgradeStep = 2;

/// The three power-up stocks; the middle one holds desactive ("VEZ-OZU") and mixed ("VUD-OVIR").
enum class PowerSlot { atomize, middle, clone };

/// The power-up a slot holds in modo: "atomize", "desactive" / "mixed", "clone".
std::string_view powerUpName(PowerSlot slot, int modo);
/// Quobs for five: 500 atomize, 1000 mixed or desactive, 5000 clone.
std::int64_t powerUpPrice(PowerSlot slot);

/// Where a purchase is made: the events name it.
enum class Shop { game, store };

/// The event of buying five of the power-up named powerUp ("atomize", "desactive", "mixed",
/// "clone") in shop; none for any other name.
std::optional<std::string> purchaseEvent(std::string_view powerUp, Shop shop);

/// The currency of the global row.
struct Wallet {
  std::int64_t total_quobs = 0;
  std::int64_t quobs_gastados = 0;
};

/// The result of a purchase of five power-ups.
struct PowerUpPurchase {
  /// False: the total was below the price; nothing changes (the refusal sound only).
  bool bought = false;
  /// The count owned after the purchase.
  std::int64_t count = 0;
  /// `total_quobs` after it.
  std::int64_t totalQuobs = 0;
  /// `quobs_gastados` after it: power-up purchases are counted there.
  std::int64_t quobsGastados = 0;
  /// To log once it is stored, in order.
  std::vector<std::string> events;
};

/// Buys five more of a power-up owning count for price when the wallet holds at least price;
/// event (if any) is logged for a purchase that happens.
PowerUpPurchase buyPowerUps(std::int64_t count, std::int64_t price, const Wallet& wallet,
                            std::optional<std::string> event);

/// What an upgrade reads from the global row and `upgrate`.
struct UpgradeState : StoredTotals {
  /// 0 "VEZ-OZU" (buys `tiempo`), 1 "VUD-OVIR" (buys `movimiento`).
  int modo = 0;
  /// The mode's price column of `upgrate` in table order: element L-1 prices level L to L+1.
  /// An absent element (a corrupt row) cannot be bought.
  std::vector<std::optional<std::int64_t>> prices;
};

/// Why an upgrade was not bought.
enum class UpgradeRefusal { none, maximo, shortage, noPrice };

/// The result of an upgrade purchase.
struct UpgradePurchase {
  /// What stopped it; none when it was bought.
  UpgradeRefusal refusal = UpgradeRefusal::none;
  /// The mode's level after the purchase (the level before when refused).
  std::int64_t level = 1;
  /// The mode's budget after it.
  std::int64_t budget = 0;
  /// `total_quobs` after it.
  std::int64_t totalQuobs = 0;
  /// The price of the next level, none at kNivelMaximo or when its row is missing.
  std::optional<std::int64_t> nextPrice;
  /// To log once it is stored, in order.
  std::vector<std::string> events;

  /// Whether it was bought.
  bool bought() const { return refusal == UpgradeRefusal::none; }
};

/// The mode's current level in state.
std::int64_t upgradeLevel(const UpgradeState& state);
/// The price of raising level to level + 1 in state; none at kNivelMaximo or for a missing row.
std::optional<std::int64_t> upgradePrice(const UpgradeState& state, std::int64_t level);

/// Buys one level of the mode's budget: refused at kNivelMaximo, for a missing price or when the
/// total is below the price. Upgrades are not counted in `quobs_gastados`.
UpgradePurchase buyUpgrade(const UpgradeState& state);

}  // namespace quobs
