#include "game/scripts/data/schema.h"

#include <sqlite3.h>

#include <cctype>
#include <set>
#include <string_view>

namespace quobs {
namespace {

// Owns one prepared statement. A failed prepare leaves `stmt` null, so callers test it before
// stepping; finalizing null does nothing. Copying is deleted because two owners would finalize the
// same statement twice.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
};

std::string errorOf(sqlite3* db) { return db ? sqlite3_errmsg(db) : "no connection"; }

// Copies the text at once, since SQLite's pointer lasts only until the next step or finalize. SQL
// NULL becomes "", so a column with no default ends up with an empty `defaultSql`.
std::string textAt(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? text : "";
}

// Names come from the seed, which is ours; quoting them still keeps any name a name.
std::string quoted(std::string_view name) {
  // Doubles each inner quote: a"b becomes "a""b".
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// `error` is written only on failure, so it must be empty on entry. The set may be partial when a
// step fails, hence callers look at `error` before using it. SQLite's own tables, such as
// sqlite_sequence, are left out because CREATE TABLE may not use their names.
std::set<std::string> tablesOf(sqlite3* db, std::string& error) {
  std::set<std::string> tables;
  Statement list(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
  if (!list.stmt) {
    error = errorOf(db);
    return tables;
  }
  int rc;
  while ((rc = sqlite3_step(list.stmt)) == SQLITE_ROW) tables.insert(textAt(list.stmt, 0));
  if (rc != SQLITE_DONE) error = errorOf(db);
  return tables;
}

struct Column {
  std::string name;
  std::string type;
  bool notNull = false;
  std::string defaultSql;  // as declared, "" when none
};

std::vector<Column> columnsOf(sqlite3* db, const std::string& table, std::string& error) {
  std::vector<Column> columns;
  Statement info(db, "SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?1)");
  if (!info.stmt) {
    error = errorOf(db);
    return columns;
  }
  sqlite3_bind_text(info.stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(info.stmt)) == SQLITE_ROW)
    columns.push_back({textAt(info.stmt, 0), textAt(info.stmt, 1), sqlite3_column_int(info.stmt, 2) != 0,
                       textAt(info.stmt, 3)});
  if (rc != SQLITE_DONE) error = errorOf(db);
  return columns;
}

// Only plain literals and type names go into the statement that adds a column: a number,
// a quoted text, NULL; letters, digits, blanks and parentheses.
bool isLiteral(std::string_view sql) {
  if (sql == "NULL") return true;
  if (sql.size() >= 2 && sql.front() == '\'' && sql.back() == '\'') {
    const std::string_view inside = sql.substr(1, sql.size() - 2);
    // An inner quote must be followed by its twin, and the pair is skipped together: 'it''s'
    // passes, 'it's' fails at the lone quote, so the text cannot end early and let more SQL
    // follow.
    for (std::size_t i = 0; i < inside.size(); ++i) {
      if (inside[i] != '\'') continue;
      if (i + 1 >= inside.size() || inside[i + 1] != '\'') return false;
      ++i;
    }
    return true;
  }
  // One optional sign, then digits with at most one point. -1.5 passes; "-", "." and 1e5 do not.
  std::size_t i = (!sql.empty() && (sql[0] == '-' || sql[0] == '+')) ? 1 : 0;
  bool digits = false, point = false;
  for (; i < sql.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(sql[i]))) digits = true;
    else if (sql[i] == '.' && !point) point = true;
    else return false;
  }
  return digits;
}

bool isTypeName(std::string_view type) {
  for (char c : type)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '(' && c != ')' && c != ',') return false;
  return true;
}

// For an INTEGER column fx declared NOT NULL DEFAULT 0 this builds ADD COLUMN "fx" INTEGER NOT
// NULL DEFAULT 0. Without an accepted default both clauses are dropped, and rows already there
// read NULL. A type that fails isTypeName is omitted as well.
std::string addColumn(sqlite3* working, const std::string& table, const Column& column) {
  std::string sql = "ALTER TABLE " + quoted(table) + " ADD COLUMN " + quoted(column.name);
  if (isTypeName(column.type)) sql += " " + column.type;
  // A NOT NULL column can be added only with a default to give the rows already there.
  if (!column.defaultSql.empty() && isLiteral(column.defaultSql)) {
    if (column.notNull) sql += " NOT NULL";
    sql += " DEFAULT " + column.defaultSql;
  }
  char* error = nullptr;
  if (sqlite3_exec(working, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return {};
  // The message is allocated by SQLite, so it is copied before sqlite3_free releases it.
  std::string why = error ? error : errorOf(working);
  sqlite3_free(error);
  return why;
}

// Runs the seed's own CREATE TABLE text on the working connection, then copies the rows across. A
// failure during the copy leaves the new table behind with the rows inserted so far, unless the
// caller rolls back.
std::string addTable(sqlite3* working, sqlite3* seed, const std::string& table) {
  Statement declared(seed, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1");
  if (!declared.stmt) return errorOf(seed);
  sqlite3_bind_text(declared.stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(declared.stmt) != SQLITE_ROW) return "the seed does not declare it";
  const std::string create = textAt(declared.stmt, 0);
  // One CREATE TABLE statement and nothing after it.
  sqlite3_stmt* make = nullptr;
  const char* tail = nullptr;
  if (!create.starts_with("CREATE TABLE") ||
      sqlite3_prepare_v2(working, create.c_str(), -1, &make, &tail) != SQLITE_OK || (tail && *tail)) {
    sqlite3_finalize(make);
    return "unexpected declaration in the seed";
  }
  const int made = sqlite3_step(make);
  sqlite3_finalize(make);
  if (made != SQLITE_DONE) return errorOf(working);

  Statement rows(seed, "SELECT * FROM " + quoted(table));
  if (!rows.stmt) return errorOf(seed);
  const int count = sqlite3_column_count(rows.stmt);
  std::string insert = "INSERT INTO " + quoted(table) + " VALUES (";
  // Three columns give ?1, ?2, ?3. SELECT * yields columns in declared order, which is the order
  // VALUES fills them.
  for (int c = 1; c <= count; ++c) insert += (c > 1 ? ", ?" : "?") + std::to_string(c);
  Statement put(working, insert + ")");
  if (!put.stmt) return errorOf(working);
  int rc;
  while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
    for (int c = 0; c < count; ++c) sqlite3_bind_value(put.stmt, c + 1, sqlite3_column_value(rows.stmt, c));
    if (sqlite3_step(put.stmt) != SQLITE_DONE) return errorOf(working);
    // A stepped statement must be reset before new values can be bound for the next row.
    sqlite3_reset(put.stmt);
  }
  return rc == SQLITE_DONE ? std::string() : errorOf(seed);
}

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
      {"partida_pendiente",
       {"id", "modo", "puntos_partida", "number_bombs", "bombs_desactive", "is_ten_combos", "is_ten_quobs",
        "is_fifty_quobs", "is_treinta_quobs", "is_treintaiseis_quobs", "used_atomize", "used_mixed", "used_clone"}},
  };
  return schema;
}

std::string damageFound(sqlite3* db) {
  // A file of garbage opens fine; the first statement is what finds it out.
  Statement check(db, "PRAGMA quick_check");
  if (!check.stmt) return errorOf(db);
  if (sqlite3_step(check.stmt) != SQLITE_ROW) return errorOf(db);
  // Only the first row is read: it is "ok" for a sound file, otherwise the first problem found.
  const std::string verdict = textAt(check.stmt, 0);
  return verdict == "ok" ? std::string() : "damaged: " + verdict;
}

std::string checkGameDatabase(sqlite3* db) {
  if (const std::string damage = damageFound(db); !damage.empty()) return damage;
  for (const TableSchema& table : gameSchema()) {
    std::string error;
    std::set<std::string> present;
    for (const Column& column : columnsOf(db, table.name, error)) present.insert(column.name);
    if (!error.empty()) return error;
    if (present.empty()) return "table " + table.name + " is missing";
    for (const std::string& column : table.columns) {
      if (!present.contains(column)) return "column " + column + " of table " + table.name + " is missing";
    }
  }
  Statement rows(db, "SELECT count(*) FROM global");
  if (!rows.stmt || sqlite3_step(rows.stmt) != SQLITE_ROW) return errorOf(db);
  if (sqlite3_column_int64(rows.stmt, 0) < 1) return "table global has no row";
  return {};
}

// `added` gets one entry per finished addition, so after a failure it still tells what was done.
// No transaction is begun here; undoing a partial top-up is up to the caller.
std::string addMissingFromSeed(sqlite3* working, sqlite3* seed, std::vector<std::string>& added) {
  std::string error;
  const std::set<std::string> seedTables = tablesOf(seed, error);
  if (!error.empty()) return "seed: " + error;
  const std::set<std::string> have = tablesOf(working, error);
  if (!error.empty()) return error;
  for (const std::string& table : seedTables) {
    if (!have.contains(table)) {
      if (std::string why = addTable(working, seed, table); !why.empty()) return "table " + table + ": " + why;
      added.push_back("table " + table);
      // A table just created from the seed already has all its columns.
      continue;
    }
    std::set<std::string> present;
    for (const Column& column : columnsOf(working, table, error)) present.insert(column.name);
    if (!error.empty()) return error;
    for (const Column& column : columnsOf(seed, table, error)) {
      if (present.contains(column.name)) continue;
      if (std::string why = addColumn(working, table, column); !why.empty())
        return "column " + table + "." + column.name + ": " + why;
      added.push_back("column " + table + "." + column.name);
    }
    // Checked after the loop because a failed read returns the columns gathered so far, and those
    // have been handled by now.
    if (!error.empty()) return "seed: " + error;
  }
  return {};
}

}  // namespace quobs
