#pragma once
// The power-up bar as plain rules: the flags of its three buttons, the touch rules with their
// guards, the clone's two touches and what spending a power-up stores (`restaSpecial`). The game
// scene maps its events onto these calls and plays out what they return (hint, tint, eggs,
// sounds, timers, the in-game store).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/hat_kind.h"
#include "game/rules/partida.h"
#include "game/rules/purchase.h"
#include "game/rules/stored_totals.h"
#include "game/rules/tabla_partida.h"

namespace quobs {

/// The flags of one power-up button.
struct PowerButton {
  /// The stock as the button last knew it.
  std::int64_t num = 0;
  /// Armed and waiting (atomize, clone) or running (middle, for one second).
  bool isActive = false;
  /// Clone only: a clone was spent in this game.
  bool isUsed = false;
  /// Clone only: the once-per-game message is showing; no button takes touches.
  bool isBlock = false;
  /// Clone only: the first piece was chosen and the eggs are showing.
  bool isSelected = false;
  /// Clone only: the kind chosen with the first piece.
  std::optional<HatKind> hatType;
};

/// How a button looks.
enum class PowerDisplay {
  /// Icon, stock and name.
  normal,
  /// Stock 0: the "add" label (`gastado`).
  gastado,
  /// Clone spent in this game: the once label (`used`).
  once,
};

/// What a release on a power-up button does.
enum class PowerTouchKind {
  /// A guard is up (the middle running, the once message showing): the touch is consumed.
  ignored,
  /// Lifted outside, or on an armed button: `playDesactivarMagia` and the button's `desactive`.
  disarm,
  /// Atomize or clone armed: `clearActive`, `active` (tint and hint), `playActivarMagia`.
  arm,
  /// The middle power-up acts now (shuffle or defuse walk), is spent, shows its hint and runs
  /// for one second (its timer then hides the hint, and `hintHidden` ends the run).
  middleUse,
  /// The clone was spent in this game: `playButtonFX` and the `only_game` hint (`onUsed`);
  /// `onceDone` when that hint is out.
  once,
  /// Stock 0: `playButtonFX` and the in-game store.
  openStore,
};

/// The result of `PowerBar::release`.
struct PowerTouch {
  PowerTouchKind kind = PowerTouchKind::ignored;
  /// The clone's eggs go back to their own pieces (`convertQuobs` "none").
  bool revertEggs = false;
};

/// What a touch on a piece does while the clone is armed.
enum class CloneStepKind {
  /// First touch: `playtranformarHat`, `changeTuto`, every piece of the kind becomes an egg.
  chosen,
  /// A second kind: `playConvertirHat`, `convertQuobs` to it, one clone spent, once label.
  converted,
  /// The chosen kind again (an egg or a piece of that kind): `playError`, nothing changes.
  error,
};

/// The lifetime counter a spend raises.
enum class GastadosColumn { atomize, mixed, desactive, clone };

/// What `restaSpecial` stores: the slot's new stock and its raised lifetime counter.
struct SpendPlan {
  PowerSlot slot = PowerSlot::atomize;
  /// The stock after the spend, never below 0.
  std::int64_t stock = 0;
  GastadosColumn column = GastadosColumn::atomize;
  /// The counter after the spend.
  std::int64_t gastados = 0;
  /// To log, in order: the first-use event when every counter was 0, then the spend event.
  std::vector<std::string> events;
};

/// `restaSpecial`: spends one power-up of slot in modo (the middle raises `desactive_gastados`
/// in "VEZ-OZU", `mixed_gastados` in "VUD-OVIR") and marks it used in tally.
SpendPlan restaSpecial(PowerSlot slot, int modo, const StoredTotals& stock, TablaPartida& tally);

/// The three buttons of one game.
class PowerBar {
 public:
  /// A bar for modo whose stocks are those of the cached global row.
  PowerBar(int modo, std::int64_t atomize, std::int64_t mixed, std::int64_t clone);

  /// The button in slot.
  const PowerButton& button(PowerSlot slot) const { return buttons_[index(slot)]; }
  /// The power-up the slot uses in this mode ("atomize", "desactive" or "mixed", "clone").
  std::string_view name(PowerSlot slot) const { return powerUpName(slot, modo_); }
  /// How the button in slot looks now.
  PowerDisplay display(PowerSlot slot) const;
  /// Whether touches on the buttons act: not while the middle runs or the once message shows.
  bool takesTouches() const;
  /// The power-up armed for the board (atomize before clone).
  Armed armed() const;

  /// A finger lifted from the button in slot, inside it or not.
  PowerTouch release(PowerSlot slot, bool inside);
  /// Atomize removed a piece: it disarms (its spend is `spent`).
  void atomizeUsed();
  /// A touch on a piece of kind while the clone is armed (and the piece is no bomb).
  CloneStepKind cloneTouch(HatKind kind);
  /// A bomb went off or was touched while armed was armed: it disarms without spending.
  /// Returns whether the clone's eggs go back.
  bool disarm(Armed armed);
  /// `endGame`: atomize and clone disarm. Returns whether the clone's eggs go back.
  bool endGame();
  /// The shared hint slid out (`hideHint`): a running middle is over and takes touches again.
  void hintHidden();
  /// The once message is out: the buttons take touches again.
  void onceDone();
  /// A spend of slot stored stock as the new count.
  void spent(PowerSlot slot, std::int64_t stock);
  /// Leaving the in-game store: a button whose stock in the cached row is above 0 takes it.
  void restock(PowerSlot slot, std::int64_t stock);

 private:
  static int index(PowerSlot slot) { return static_cast<int>(slot); }
  PowerButton& at(PowerSlot slot) { return buttons_[index(slot)]; }
  void clearActive();
  // `showHint` and `hideHint` both turn a chosen clone's eggs back.
  bool dropEggs();

  int modo_;
  std::array<PowerButton, 3> buttons_{};
};

}  // namespace quobs
