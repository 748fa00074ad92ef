#pragma once
// The 45 achievement rules and the post-game pass as plain data: what one finished game unlocks,
// pays and counts, decided from the game's tally and the player's lifetime state. The scene
// `pasarela_intermedia` stores the plan in one transaction and plays it out.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/rules/stored_totals.h"
#include "game/rules/tabla_partida.h"

namespace quobs {

/// Achievements run from id 1 to kLogroCount.
inline constexpr int kLogroCount = 45;
/// Ids 1 to kLogrosOrdinarios are the ordinary achievements; the rest count them.
inline constexpr int kLogrosOrdinarios = 40;
/// The gift-box counter's full value: the box is ready.
inline constexpr int kCajaLista = 10;

/// Rule 30: either budget's upgrade level at least this.
inline constexpr int kLogro30Nivel = 16;
/// Rule 35: a score at least this with no power-up used.
inline constexpr int kLogro35Puntos = 400;
/// Rule 36: at least this many bombs set off by touch.
inline constexpr int kLogro36Bombas = 10;
/// Rule 38: at least this many bombs defused in the bottom row.
inline constexpr int kLogro38Desactivadas = 15;
/// Rule 39: at least this many bombs defused in the bottom row.
inline constexpr int kLogro39Desactivadas = 20;
/// Rule 40: a score at least this with no power-up used.
inline constexpr int kLogro40Puntos = 500;

/// `necesario` and `premio` of one achievement record of the language table.
struct LogroTerms {
  std::int64_t necesario = 0;
  std::int64_t premio = 0;
};

/// Element id-1 holds the terms of achievement id; an id whose record the language table lacks
/// is absent and is not evaluated (it stays locked, so a broken file never unlocks anything).
using LogroTable = std::array<std::optional<LogroTerms>, kLogroCount>;

/// The lifetime state the rules and the pass read: the stored totals and the `logros` rows.
struct LogroState : StoredTotals {
  /// Element id-1: achievement id is unlocked (`block` 1).
  std::array<bool, kLogroCount> unlocked{};
};

/// The ids a finished game unlocks, ascending: every locked id whose rule the tally and state
/// meet; ids 41 to 45 compare the number of ids 1 to 40 unlocked after this game's own unlocks.
std::vector<int> unlockedLogros(const TablaPartida& tabla, const LogroState& state, const LogroTable& terms);

/// The gift-box counter after a game: kCajaLista once any of 41 to 45 was unlocked, otherwise one
/// more, never above kCajaLista.
std::int64_t nextPartidasJugadasCajas(std::int64_t counter, bool boxLogroUnlocked);

/// Everything one pass of `pasarela_intermedia` stores, in the order it stores it.
struct PasarelaPass {
  /// The unlocked ids, ascending; each gets `block` 1.
  std::vector<int> unlocked;
  /// The sum of their `premio`.
  std::int64_t reward = 0;
  /// `total_quobs` after the pass: reward + owned + the game's score.
  std::int64_t totalQuobs = 0;
  /// `puntuacion_quobs`: the game's score.
  std::int64_t puntuacionQuobs = 0;
  /// `partidas_jugadas` after the pass: this game counted.
  std::int64_t partidasJugadas = 0;
  /// `partidas_jugadas_cajas` after the pass.
  std::int64_t partidasJugadasCajas = 0;
  /// `caja_activa` was not 0 and is set back to 0.
  bool resetCajaActiva = false;
};

/// Plans the whole post-game pass from the tally and the state read on entry.
PasarelaPass planPasarela(const TablaPartida& tabla, const LogroState& state, const LogroTable& terms);

/// A score is a new record only when strictly greater than the stored one.
inline bool isNewRecord(std::int64_t score, std::int64_t stored) { return score > stored; }

}  // namespace quobs
