#include "game/scripts/data/schema.h"

#include <sqlite3.h>

#include <set>

namespace quobs {
namespace {

// Closes the connection however the check ends.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close_v2(db); }
};

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

std::string errorOf(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

}  // namespace

const std::vector<TableSchema>& gameSchema() {
  static const std::vector<TableSchema> schema = {
      {"global",
       {"nick", "nivel_tiempo", "nivel_movimiento", "tiempo", "movimiento", "premio_caja",
        "total_quobs", "quobs_gastados", "atomize", "mixed", "clone", "atomize_gastados",
        "mixed_gastados", "desactive_gastados", "clone_gastados", "partidas_jugadas",
        "partidas_jugadas_cajas", "record_time", "record_move", "ultima_time", "ultima_move",
        "validar_record", "puntuacion_quobs", "lenguaje", "tutorial", "tuto_time", "tuto_move",
        "entra_info", "entra_caja", "compartir_logro", "compartir_record", "sound", "fx",
        "vibrate", "caja_activa", "nivel_caja"}},
      {"logros", {"id", "block"}},
      {"upgrate", {"id", "precio_time", "precio_move"}},
      {"premios_caja", {"id", "nombre", "descripcion", "premio", "premio_texto", "numero_veces"}},
  };
  return schema;
}

std::string checkGameDatabase(const std::filesystem::path& path) {
  Connection connection;
  if (sqlite3_open_v2(path.c_str(), &connection.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return "cannot open: " + errorOf(connection.db);
  sqlite3* db = connection.db;

  // A file of garbage opens fine; the first statement is what finds it out.
  {
    Statement check;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.stmt, nullptr) != SQLITE_OK)
      return errorOf(db);
    const int rc = sqlite3_step(check.stmt);
    if (rc != SQLITE_ROW) return errorOf(db);
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
    if (!verdict || std::string(verdict) != "ok")
      return std::string("damaged: ") + (verdict ? verdict : "no verdict");
  }

  Statement columns;
  if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &columns.stmt,
                         nullptr) != SQLITE_OK)
    return errorOf(db);
  for (const TableSchema& table : gameSchema()) {
    sqlite3_reset(columns.stmt);
    sqlite3_bind_text(columns.stmt, 1, table.name.c_str(), -1, SQLITE_STATIC);
    std::set<std::string> present;
    int rc;
    while ((rc = sqlite3_step(columns.stmt)) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.stmt, 0));
      if (name) present.insert(name);
    }
    if (rc != SQLITE_DONE) return errorOf(db);
    if (present.empty()) return "table " + table.name + " is missing";
    for (const std::string& column : table.columns) {
      if (!present.contains(column))
        return "column " + column + " of table " + table.name + " is missing";
    }
  }

  Statement rows;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM global", -1, &rows.stmt, nullptr) !=
          SQLITE_OK ||
      sqlite3_step(rows.stmt) != SQLITE_ROW)
    return errorOf(db);
  if (sqlite3_column_int64(rows.stmt, 0) < 1) return "table global has no row";
  return {};
}

}  // namespace quobs
