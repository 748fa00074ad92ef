#include "game/scripts/stored_totals.h"

namespace quobs {

StoredTotals storedTotalsFrom(const GlobalRow& g) {
  StoredTotals t;
  t.atomize = g.atomize.value_or(0);
  t.mixed = g.mixed.value_or(0);
  t.clone = g.clone.value_or(0);
  t.atomize_gastados = g.atomize_gastados.value_or(0);
  t.mixed_gastados = g.mixed_gastados.value_or(0);
  t.desactive_gastados = g.desactive_gastados.value_or(0);
  t.clone_gastados = g.clone_gastados.value_or(0);
  t.partidas_jugadas = g.partidas_jugadas.value_or(0);
  t.partidas_jugadas_cajas = g.partidas_jugadas_cajas.value_or(0);
  t.total_quobs = g.total_quobs.value_or(0);
  t.quobs_gastados = g.quobs_gastados.value_or(0);
  t.nivel_tiempo = g.nivel_tiempo.value_or(1);
  t.nivel_movimiento = g.nivel_movimiento.value_or(1);
  t.tiempo = g.tiempo.value_or(0);
  t.movimiento = g.movimiento.value_or(0);
  t.compartir_record = g.compartir_record.value_or(0) == 1;
  t.compartir_logro = g.compartir_logro.value_or(0) == 1;
  t.entra_info = g.entra_info.value_or(0) == 1;
  t.entra_caja = g.entra_caja.value_or(0) == 1;
  t.caja_activa = g.caja_activa.value_or(0);
  return t;
}

}  // namespace quobs
