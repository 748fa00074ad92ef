/*
 * Decides what a finished game unlocks and computes the totals to store, without changing its
 * inputs. planPasarela drives it: unlockedLogros tests the ordinary ids against tally and state,
 * then tests the remaining ids against the resulting count. The list of new ids then yields the
 * reward and decides how the gift-box counter moves.
 */
#include "game/rules/logros.h"

#include <algorithm>

namespace quobs {
namespace {

bool anyPowerUpUsed(const TablaPartida& t) { return t.used_atomize || t.used_mixed || t.used_clone; }

// The rule of one ordinary id (1 to 40); `necesario` is read only by the ids that use it.
bool ordinaryRuleMet(int id, const TablaPartida& t, const LogroState& s, std::int64_t necesario) {
  // The stored counter does not yet include the game just finished: with 9 stored, a necesario of
  // 10 is met now.
  const std::int64_t partidas = s.partidas_jugadas + 1;
  // Both levels start at 1, so subtracting 2 leaves the upgrades made: levels 3 and 2 give 3.
  const std::int64_t upgrades = s.nivel_movimiento + s.nivel_tiempo - 2;
  if (id <= 5) return partidas >= necesario;
  if (id <= 10) return t.puntosPartida >= necesario;
  if (id <= 15) return s.quobs_gastados >= necesario;
  if (id <= 20) return upgrades >= necesario;
  switch (id) {
    case 21: return t.used_atomize && t.used_mixed && t.used_clone;
    case 22: return s.atomize_gastados >= necesario;
    case 23: return s.mixed_gastados >= necesario;
    case 24: return s.desactive_gastados >= necesario;
    case 25: return s.clone_gastados >= necesario;
    case 26: return s.compartir_record;
    case 27: return s.compartir_logro;
    case 28: return s.entra_info;
    case 29: return t.isTenCombos;
    case 30: return s.nivel_movimiento >= kLogro30Nivel || s.nivel_tiempo >= kLogro30Nivel;
    case 31: return t.isTenQuobs;
    case 32: return t.isFiftyQuobs;
    case 33: return t.isTreintaQuobs;
    case 34: return t.isTreintaiseisQuobs;
    case 35: return !anyPowerUpUsed(t) && t.puntosPartida >= kLogro35Puntos;
    case 36: return t.numberBombs >= kLogro36Bombas;
    case 37: return s.entra_caja;
    case 38: return t.bombsDesactive >= kLogro38Desactivadas;
    case 39: return t.bombsDesactive >= kLogro39Desactivadas;
    case 40: return !anyPowerUpUsed(t) && t.puntosPartida >= kLogro40Puntos;
  }
  return false;
}

}  // namespace

std::vector<int> unlockedLogros(const TablaPartida& tabla, const LogroState& state, const LogroTable& terms) {
  std::vector<int> unlocked;
  int ordinaryUnlocked = 0;
  for (int id = 1; id <= kLogrosOrdinarios; ++id) {
    const auto& term = terms[id - 1];
    const bool already = state.unlocked[id - 1];
    // The order of the tests matters: term must be known to hold a value before necesario is read
    // through it.
    const bool now = !already && term && ordinaryRuleMet(id, tabla, state, term->necesario);
    if (now) unlocked.push_back(id);
    // Earlier unlocks count as well as new ones, so 14 old and 1 new satisfy a necesario of 15 in
    // this same pass.
    if (already || now) ++ordinaryUnlocked;
  }
  // Counted once, after 1 to 40, so unlocks among 41 to 45 never count towards one another.
  for (int id = kLogrosOrdinarios + 1; id <= kLogroCount; ++id) {
    const auto& term = terms[id - 1];
    if (!state.unlocked[id - 1] && term && ordinaryUnlocked >= term->necesario) unlocked.push_back(id);
  }
  return unlocked;
}

std::int64_t nextPartidasJugadasCajas(std::int64_t counter, bool boxLogroUnlocked) {
  if (boxLogroUnlocked) return kCajaLista;
  // A counter of 9 becomes 10 and then stays there, so a ready box remains ready however many
  // games follow.
  return std::min<std::int64_t>(counter + 1, kCajaLista);
}

PasarelaPass planPasarela(const TablaPartida& tabla, const LogroState& state, const LogroTable& terms) {
  PasarelaPass pass;
  pass.unlocked = unlockedLogros(tabla, state, terms);
  bool boxLogro = false;
  for (int id : pass.unlocked) {
    // Reading premio needs no check here, because unlockedLogros returns only ids whose terms are
    // present.
    pass.reward += terms[id - 1]->premio;
    boxLogro = boxLogro || id > kLogrosOrdinarios;
  }
  pass.totalQuobs = pass.reward + state.total_quobs + tabla.puntosPartida;
  pass.puntuacionQuobs = tabla.puntosPartida;
  pass.partidasJugadas = state.partidas_jugadas + 1;
  pass.partidasJugadasCajas = nextPartidasJugadasCajas(state.partidas_jugadas_cajas, boxLogro);
  pass.resetCajaActiva = state.caja_activa != 0;
  return pass;
}

}  // namespace quobs
