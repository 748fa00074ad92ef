#include "game/rules/power_bar.h"

#include <algorithm>

namespace quobs {

SpendPlan restaSpecial(PowerSlot slot, int modo, const StoredTotals& stock, TablaPartida& tally) {
  SpendPlan plan;
  plan.slot = slot;
  const bool firstEver = stock.atomize_gastados == 0 && stock.mixed_gastados == 0 &&
                         stock.desactive_gastados == 0 && stock.clone_gastados == 0;
  if (firstEver) {
    plan.events.push_back("Partidas Jugadas antes de usar una magia: " + std::to_string(stock.partidas_jugadas));
  }
  // One of the stock `have` is spent into column, whose lifetime count was `spent`. A stock
  // already at 0 (the button out of step with the row) never goes negative.
  const auto spend = [&plan](std::int64_t have, GastadosColumn column, std::int64_t spent, const char* event) {
    plan.stock = std::max<std::int64_t>(0, have - 1);
    plan.column = column;
    plan.gastados = spent + 1;
    plan.events.push_back(event);
  };
  switch (slot) {
    case PowerSlot::atomize:
      spend(stock.atomize, GastadosColumn::atomize, stock.atomize_gastados, "GASTA ATOMIZE");
      tally.used_atomize = true;
      break;
    case PowerSlot::middle:
      if (modo == kModoVudOvir) {
        spend(stock.mixed, GastadosColumn::mixed, stock.mixed_gastados, "GASTA MIXED");
      } else {
        spend(stock.mixed, GastadosColumn::desactive, stock.desactive_gastados, "GASTA DESACTIVE");
      }
      tally.used_mixed = true;
      break;
    case PowerSlot::clone:
      spend(stock.clone, GastadosColumn::clone, stock.clone_gastados, "GASTA CLONE");
      tally.used_clone = true;
      break;
  }
  return plan;
}

PowerBar::PowerBar(int modo, std::int64_t atomize, std::int64_t mixed, std::int64_t clone) : modo_(modo) {
  at(PowerSlot::atomize).num = atomize;
  at(PowerSlot::middle).num = mixed;
  at(PowerSlot::clone).num = clone;
}

PowerDisplay PowerBar::display(PowerSlot slot) const {
  const PowerButton& b = button(slot);
  // Tested before the stock, so a spent clone shows the once label even with 4 left.
  if (slot == PowerSlot::clone && b.isUsed) return PowerDisplay::once;
  return b.num > 0 ? PowerDisplay::normal : PowerDisplay::gastado;
}

bool PowerBar::takesTouches() const {
  // An armed atomize or clone does not block touches, which is what lets a second release disarm
  // it.
  return !button(PowerSlot::middle).isActive && !button(PowerSlot::clone).isBlock;
}

Armed PowerBar::armed() const {
  if (button(PowerSlot::atomize).isActive) return Armed::atomize;
  if (button(PowerSlot::clone).isActive) return Armed::clone;
  return Armed::none;
}

void PowerBar::clearActive() {
  for (PowerButton& b : buttons_) b.isActive = false;
}

bool PowerBar::dropEggs() {
  PowerButton& clone = at(PowerSlot::clone);
  // `isSelected` doubles as the record that eggs are showing; clearing it makes a repeated call
  // report nothing to revert.
  if (!clone.isSelected) return false;
  clone.isSelected = false;
  return true;
}

PowerTouch PowerBar::release(PowerSlot slot, bool inside) {
  if (!takesTouches()) return {PowerTouchKind::ignored, false};
  PowerButton& b = at(slot);
  if (!inside || b.isActive) {
    // `desactive`; the middle is never active here (the guard above), so only the others clear.
    if (slot != PowerSlot::middle) b.isActive = false;
    return {PowerTouchKind::disarm, dropEggs()};
  }
  if (b.num > 0) {
    if (slot == PowerSlot::middle) {
      clearActive();
      b.isActive = true;
      return {PowerTouchKind::middleUse, dropEggs()};
    }
    // Only `cloneTouch` sets `isUsed`, so atomize always passes here, and the code after this
    // block is reached by the clone alone.
    if (!b.isUsed) {
      clearActive();
      b.isActive = true;
      return {PowerTouchKind::arm, dropEggs()};
    }
  } else if (!b.isUsed) {
    return {PowerTouchKind::openStore, false};
  }
  // The clone, spent in this game, whatever its stock.
  b.isBlock = true;
  clearActive();
  return {PowerTouchKind::once, false};
}

void PowerBar::atomizeUsed() { at(PowerSlot::atomize).isActive = false; }

CloneStepKind PowerBar::cloneTouch(HatKind kind) {
  PowerButton& clone = at(PowerSlot::clone);
  // With green chosen first, green again is an error that keeps the selection, and another kind
  // converts. `hatType` still holds green afterwards.
  if (!clone.isSelected) {
    clone.hatType = kind;
    clone.isSelected = true;
    return CloneStepKind::chosen;
  }
  if (clone.hatType == kind) return CloneStepKind::error;
  clone.isSelected = false;
  clone.isUsed = true;
  clone.isActive = false;
  return CloneStepKind::converted;
}

bool PowerBar::disarm(Armed armed) {
  if (armed == Armed::atomize) at(PowerSlot::atomize).isActive = false;
  if (armed == Armed::clone) at(PowerSlot::clone).isActive = false;
  // With nothing armed, the short circuit leaves the eggs' flag untouched.
  return armed != Armed::none && dropEggs();
}

bool PowerBar::endGame() {
  // A running middle keeps its flag here; `hintHidden` still has to end it.
  at(PowerSlot::atomize).isActive = false;
  at(PowerSlot::clone).isActive = false;
  return dropEggs();
}

void PowerBar::hintHidden() { at(PowerSlot::middle).isActive = false; }

void PowerBar::onceDone() { at(PowerSlot::clone).isBlock = false; }

void PowerBar::spent(PowerSlot slot, std::int64_t stock) { at(slot).num = stock; }

void PowerBar::restock(PowerSlot slot, std::int64_t stock) {
  // A stock of 0 is ignored, so the button keeps the count it had.
  if (stock > 0) at(slot).num = stock;
}

}  // namespace quobs
