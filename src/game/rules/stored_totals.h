#pragma once
// The player's stored totals as the rules read them.

#include <cstdint>

namespace quobs {

/// The counters of the global row the rules read, each absent one standing for its starting value
/// (the levels 1, every other 0 or false). The achievement rules, the power-up spends and the
/// upgrade purchase all read these.
struct StoredTotals {
  std::int64_t atomize = 0;
  /// The one stock of mixed and desactive.
  std::int64_t mixed = 0;
  std::int64_t clone = 0;
  std::int64_t atomize_gastados = 0;
  std::int64_t mixed_gastados = 0;
  std::int64_t desactive_gastados = 0;
  std::int64_t clone_gastados = 0;
  std::int64_t partidas_jugadas = 0;
  std::int64_t partidas_jugadas_cajas = 0;
  std::int64_t total_quobs = 0;
  std::int64_t quobs_gastados = 0;
  std::int64_t nivel_tiempo = 1;
  std::int64_t nivel_movimiento = 1;
  std::int64_t tiempo = 0;
  std::int64_t movimiento = 0;
  bool compartir_record = false;
  bool compartir_logro = false;
  bool entra_info = false;
  bool entra_caja = false;
  std::int64_t caja_activa = 0;
};

}  // namespace quobs
