#include "game/scripts/data/database.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <utility>

#include "engine/files/documents_store.h"
#include "game/scripts/data/seed_reference.h"
#include "game/scripts/data/sql_number.h"
#include "game/scripts/data/working_copy.h"

namespace quobs {
namespace {

constexpr const char* kFileName = "database.db";

// The numeric columns that getGlobal fills, by name. `puntuacion_quobs` is left out
// on purpose: it is stored but never read back into the cache.
struct NumberColumn {
  const char* name;
  Number GlobalRow::*field;
};

// Matched by name against the columns of SELECT *, so column order in the table does not matter. A
// column missing from the table leaves its field as it was, and a column not listed here, apart
// from nick, is skipped.
constexpr NumberColumn kGlobalNumbers[] = {
    {"nivel_tiempo", &GlobalRow::nivel_tiempo},
    {"nivel_movimiento", &GlobalRow::nivel_movimiento},
    {"tiempo", &GlobalRow::tiempo},
    {"movimiento", &GlobalRow::movimiento},
    {"premio_caja", &GlobalRow::premio_caja},
    {"total_quobs", &GlobalRow::total_quobs},
    {"quobs_gastados", &GlobalRow::quobs_gastados},
    {"atomize", &GlobalRow::atomize},
    {"mixed", &GlobalRow::mixed},
    {"clone", &GlobalRow::clone},
    {"atomize_gastados", &GlobalRow::atomize_gastados},
    {"mixed_gastados", &GlobalRow::mixed_gastados},
    {"desactive_gastados", &GlobalRow::desactive_gastados},
    {"clone_gastados", &GlobalRow::clone_gastados},
    {"partidas_jugadas", &GlobalRow::partidas_jugadas},
    {"partidas_jugadas_cajas", &GlobalRow::partidas_jugadas_cajas},
    {"record_time", &GlobalRow::record_time},
    {"record_move", &GlobalRow::record_move},
    {"ultima_time", &GlobalRow::ultima_time},
    {"ultima_move", &GlobalRow::ultima_move},
    {"validar_record", &GlobalRow::validar_record},
    {"lenguaje", &GlobalRow::lenguaje},
    {"tutorial", &GlobalRow::tutorial},
    {"tuto_time", &GlobalRow::tuto_time},
    {"tuto_move", &GlobalRow::tuto_move},
    {"entra_info", &GlobalRow::entra_info},
    {"entra_caja", &GlobalRow::entra_caja},
    {"compartir_logro", &GlobalRow::compartir_logro},
    {"compartir_record", &GlobalRow::compartir_record},
    {"sound", &GlobalRow::sound},
    {"fx", &GlobalRow::fx},
    {"vibrate", &GlobalRow::vibrate},
    {"caja_activa", &GlobalRow::caja_activa},
    {"nivel_caja", &GlobalRow::nivel_caja},
};

// Walks the rows of a whole-table select in stored order.
class Select {
 public:
  // With no connection or a failed prepare, stmt_ stays null; next() then returns false at once
  // and finished() stays false, so callers see a read error and not an empty table.
  Select(sqlite3* db, const char* sql) {
    if (db) sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  // Finalizing a null statement does nothing, so a failed prepare needs no special case.
  ~Select() { sqlite3_finalize(stmt_); }
  // A copy would finalize the same statement twice.
  Select(const Select&) = delete;
  Select& operator=(const Select&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  bool next() { return stmt_ && (rc_ = sqlite3_step(stmt_)) == SQLITE_ROW; }
  // next() returns false both at the end of the rows and on an error; the stored result code tells
  // the two apart.
  bool finished() const { return rc_ == SQLITE_DONE; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Reads a select into a cached list in place: entries are overwritten and the list
// only grows or shrinks at its end, so holders of the list keep seeing it.
template <typename Row, typename Fill>
void readList(Select& select, std::vector<Row>& list, Fill fill) {
  // Counts the rows read so far and is also the index of the entry to fill. With 5 cached entries
  // and 3 rows, entries 0 to 2 are overwritten and the list shrinks to 3.
  std::size_t n = 0;
  while (select.next()) {
    // Growing may move the entries, so callers may hold on to the list but not to a reference or
    // pointer to one entry.
    if (n == list.size()) list.emplace_back();
    list[n] = Row{};
    fill(select.get(), list[n]);
    ++n;
  }
  // Shrinks only after a complete read. If an error stops the read after 2 of 5 rows, the first 2
  // entries are new and the other 3 keep their old values.
  if (select.finished()) list.resize(n);
}

}  // namespace

// The cached rows as they were when a transaction began.
struct Database::Snapshot {
  // Full copies of the values, so changes made by the transaction's body cannot reach them.
  GlobalRow global;
  std::vector<LogroRow> logros;
  std::vector<UpgrateRow> upgrate;
  std::vector<PremioCajaRow> premiosCaja;
};

Database::Database(std::filesystem::path resourceDir, std::filesystem::path documentsDir,
                   LogSink log)
    : log_(std::move(log)), workingPath_(documentsDir / kFileName) {
  const LogSink sink = [this](std::string_view line) { logLine(line); };
  const SeedReference seed(resourceDir / kFileName, sink);
  const WorkingCopy copy = makeWorkingCopy(seed, workingPath_, sink);
  copyResult_ = copy.result;
  readOnly_ = copy.session != Session::ReadWrite;

  if (copy.session == Session::SeedValues) {
    db_ = seed.openCopy();
    if (!db_) logLine("database open error! the seed cannot be read either");
    return;
  }
  // Never create the file here: an empty database in its place would hide the fault
  // until the next start.
  const int flags = readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (sqlite3_open_v2(workingPath_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    logLine("database open error! " + workingPath_.string() + ": " +
            (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (readOnly_) return;
  // Every commit passes here, a lone setter's and a transaction's alike. The hook runs before the
  // commit is done; the store copies the file only after the call returns, by when it is.
  sqlite3_commit_hook(
      db_,
      [](void*) {
        engine::documentsChanged();
        return 0;
      },
      nullptr);
  // A rollback journal synced at every commit: a committed write survives a kill, and
  // an interrupted transaction is rolled back when the file is next opened.
  execSimple("PRAGMA journal_mode = DELETE");
  execSimple("PRAGMA synchronous = FULL");
}

Database::~Database() { close(); }

// Cached statements are finalized before the connection is closed, since a connection with live
// statements would linger. A second call finds nothing to do, so the destructor may follow an
// explicit close.
void Database::close() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Database::logLine(std::string_view line) const {
  if (log_) {
    log_(line);
  } else {
    // A string_view need not end in a null character, so the length is passed as the precision.
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
  }
}

bool Database::execSimple(const char* sql) {
  if (!db_) return false;
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  logLine(std::string("database error! ") + sql + ": " + (error ? error : sqlite3_errmsg(db_)));
  // SQLite allocated the message, so it has to be freed with sqlite3_free; freeing null does
  // nothing.
  sqlite3_free(error);
  return false;
}

// Writes straight into the one cached row, so references handed out earlier see the new values. An
// empty table changes nothing, and if there were several rows the last one would win. On a failed
// read the fields already filled stay filled.
GlobalRow& Database::getGlobal() {
  Select select(db_, "SELECT * FROM global");
  if (!select.ok()) {
    logLine("read error! global");
    return global_;
  }
  while (select.next()) {
    sqlite3_stmt* row = select.get();
    for (int c = 0; c < sqlite3_column_count(row); ++c) {
      const std::string_view name = sqlite3_column_name(row, c);
      if (name == "nick") {
        global_.nick = columnText(row, c);
        continue;
      }
      for (const NumberColumn& column : kGlobalNumbers) {
        if (name == column.name) {
          global_.*column.field = columnNumber(row, c);
          break;
        }
      }
    }
  }
  if (!select.finished()) logLine("read error! global");
  return global_;
}

std::vector<LogroRow>& Database::getLogros() {
  // Only block is read, without its id; setBlock takes entry id - 1 as the one for that id.
  Select select(db_, "SELECT block FROM logros");
  readList(select, logros_,
           [](sqlite3_stmt* row, LogroRow& entry) { entry.block = columnNumber(row, 0); });
  if (!select.finished()) logLine("read error! logros");
  return logros_;
}

std::vector<UpgrateRow>& Database::getUpgrate() {
  // The column numbers in the fill function are positions in this select list, counted from 0, so
  // a change to the list must be matched there. The same holds for getPremiosCaja.
  Select select(db_, "SELECT id, precio_time, precio_move FROM upgrate");
  readList(select, upgrate_, [](sqlite3_stmt* row, UpgrateRow& entry) {
    entry.id = columnNumber(row, 0);
    entry.precio_time = columnNumber(row, 1);
    entry.precio_move = columnNumber(row, 2);
  });
  if (!select.finished()) logLine("read error! upgrate");
  return upgrate_;
}

std::vector<PremioCajaRow>& Database::getPremiosCaja() {
  Select select(db_,
                "SELECT id, nombre, descripcion, premio, premio_texto, numero_veces "
                "FROM premios_caja");
  readList(select, premiosCaja_, [](sqlite3_stmt* row, PremioCajaRow& entry) {
    entry.id = columnNumber(row, 0);
    entry.nombre = columnText(row, 1);
    entry.descripcion = columnText(row, 2);
    entry.premio = columnNumber(row, 3);
    entry.premio_texto = columnText(row, 4);
    entry.numero_veces = columnNumber(row, 5);
  });
  if (!select.finished()) logLine("read error! premios_caja");
  return premiosCaja_;
}

// The single path for row updates: checks that writing is allowed, finds or prepares the
// statement, binds, steps once and makes the statement ready for reuse. It touches no cached row;
// callers do that when it returns true.
bool Database::runUpdate(const char* sql, const std::function<void(sqlite3_stmt*)>& bind,
                         const char* what) {
  const auto fail = [&](const std::string& why) {
    logLine(std::string("write error! ") + what + ": " + why);
    // Marks the whole transaction, so it rolls back even if the body ignores the false it gets.
    // Outside a transaction a failure affects just this one write.
    if (transactionDepth_ > 0) transactionFailed_ = true;
    return false;
  };
  if (!db_) return fail("database not open");
  if (readOnly_) return fail("read-only session");
  if (transactionDepth_ > 0) {
    // Once a write of the transaction failed, the rest must not land either; and if the
    // database already rolled it back on its own, a write now would commit by itself.
    if (transactionFailed_) return fail("transaction already failed");
    // Autocommit is on only when no SQL transaction is open, so a nonzero value here means SQLite
    // has already ended ours.
    if (sqlite3_get_autocommit(db_)) return fail("transaction was rolled back");
  }

  // Statements are kept by their SQL text, so each distinct update is prepared once and then
  // reused until close().
  auto found = statements_.find(std::string_view(sql));
  if (found == statements_.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return fail(sqlite3_errmsg(db_));
    }
    // The key must own its text: setGlobalNumber passes the c_str() of a local string that is gone
    // after the call.
    found = statements_.emplace(sql, stmt).first;
  }
  sqlite3_stmt* stmt = found->second;
  bind(stmt);
  const int rc = sqlite3_step(stmt);
  // Resetting ends the run and lets the statement be stepped again, but keeps the bound values;
  // clearing them is a separate step.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  // An update that matches no row also ends in SQLITE_DONE, so true means that it ran without
  // error, not that a row changed.
  if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db_));
  return true;
}

// For example, setSound(0) runs "UPDATE global SET sound = ?1" with 0 bound and then sets
// global_.sound to 0. There is no WHERE, so the update covers every row of global. A null field
// means that the cache is left alone.
bool Database::setGlobalNumber(const char* column, std::int64_t n, Number GlobalRow::*field) {
  // Column names come only from the fixed list of setters below, never from input.
  const std::string sql = std::string("UPDATE global SET ") + column + " = ?1";
  const bool ok = runUpdate(
      sql.c_str(), [n](sqlite3_stmt* stmt) { sqlite3_bind_int64(stmt, 1, n); }, column);
  if (ok && field) global_.*field = n;
  return ok;
}

bool Database::setNick(std::string_view nick) {
  const bool ok = runUpdate(
      "UPDATE global SET nick = ?1",
      [nick](sqlite3_stmt* stmt) {
        // The length is given in bytes, as the view need not end in a null character;
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
        sqlite3_bind_text64(stmt, 1, nick.data(), nick.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      },
      "nick");
  if (ok) global_.nick = std::string(nick);
  return ok;
}

// From here to setNivelCaja each setter pairs a column with its cached field. The two must match,
// or the cache would differ from the file until the next getGlobal. The value is stored as given,
// with no range check.
bool Database::setNivelTiempo(std::int64_t n) {
  return setGlobalNumber("nivel_tiempo", n, &GlobalRow::nivel_tiempo);
}
bool Database::setNivelMovimiento(std::int64_t n) {
  return setGlobalNumber("nivel_movimiento", n, &GlobalRow::nivel_movimiento);
}
bool Database::setTiempo(std::int64_t n) { return setGlobalNumber("tiempo", n, &GlobalRow::tiempo); }
bool Database::setMovimiento(std::int64_t n) {
  return setGlobalNumber("movimiento", n, &GlobalRow::movimiento);
}
bool Database::setTotalQuobs(std::int64_t n) {
  return setGlobalNumber("total_quobs", n, &GlobalRow::total_quobs);
}
bool Database::setQuobsGastados(std::int64_t n) {
  return setGlobalNumber("quobs_gastados", n, &GlobalRow::quobs_gastados);
}
bool Database::setAtomize(std::int64_t n) {
  return setGlobalNumber("atomize", n, &GlobalRow::atomize);
}
bool Database::setMixed(std::int64_t n) { return setGlobalNumber("mixed", n, &GlobalRow::mixed); }
bool Database::setClone(std::int64_t n) { return setGlobalNumber("clone", n, &GlobalRow::clone); }
bool Database::setAtomizeGastados(std::int64_t n) {
  return setGlobalNumber("atomize_gastados", n, &GlobalRow::atomize_gastados);
}
bool Database::setMixedGastados(std::int64_t n) {
  return setGlobalNumber("mixed_gastados", n, &GlobalRow::mixed_gastados);
}
bool Database::setDesactiveGastados(std::int64_t n) {
  return setGlobalNumber("desactive_gastados", n, &GlobalRow::desactive_gastados);
}
bool Database::setCloneGastados(std::int64_t n) {
  return setGlobalNumber("clone_gastados", n, &GlobalRow::clone_gastados);
}
bool Database::setPartidasJugadas(std::int64_t n) {
  return setGlobalNumber("partidas_jugadas", n, &GlobalRow::partidas_jugadas);
}
bool Database::setPartidasJugadasCajas(std::int64_t n) {
  return setGlobalNumber("partidas_jugadas_cajas", n, &GlobalRow::partidas_jugadas_cajas);
}
bool Database::setRecordTime(std::int64_t n) {
  return setGlobalNumber("record_time", n, &GlobalRow::record_time);
}
bool Database::setRecordMove(std::int64_t n) {
  return setGlobalNumber("record_move", n, &GlobalRow::record_move);
}
bool Database::setUltimaTime(std::int64_t n) {
  return setGlobalNumber("ultima_time", n, &GlobalRow::ultima_time);
}
bool Database::setUltimaMove(std::int64_t n) {
  return setGlobalNumber("ultima_move", n, &GlobalRow::ultima_move);
}
bool Database::setValidarRecord(std::int64_t n) {
  return setGlobalNumber("validar_record", n, &GlobalRow::validar_record);
}
bool Database::setLenguaje(std::int64_t n) {
  return setGlobalNumber("lenguaje", n, &GlobalRow::lenguaje);
}
bool Database::setCompartirLogro(std::int64_t n) {
  return setGlobalNumber("compartir_logro", n, &GlobalRow::compartir_logro);
}
bool Database::setCompartirRecord(std::int64_t n) {
  return setGlobalNumber("compartir_record", n, &GlobalRow::compartir_record);
}
bool Database::setSound(std::int64_t n) { return setGlobalNumber("sound", n, &GlobalRow::sound); }
bool Database::setFx(std::int64_t n) { return setGlobalNumber("fx", n, &GlobalRow::fx); }
bool Database::setVibrate(std::int64_t n) {
  return setGlobalNumber("vibrate", n, &GlobalRow::vibrate);
}
bool Database::setCajaActiva(std::int64_t n) {
  return setGlobalNumber("caja_activa", n, &GlobalRow::caja_activa);
}
bool Database::setNivelCaja(std::int64_t n) {
  return setGlobalNumber("nivel_caja", n, &GlobalRow::nivel_caja);
}

// These five flags take no argument: they only go from unset to 1, and no setter here puts them
// back.
bool Database::setTutorial() { return setGlobalNumber("tutorial", 1, &GlobalRow::tutorial); }
bool Database::setTutoTime() { return setGlobalNumber("tuto_time", 1, &GlobalRow::tuto_time); }
bool Database::setTutoMove() { return setGlobalNumber("tuto_move", 1, &GlobalRow::tuto_move); }
bool Database::setEntraInfo() { return setGlobalNumber("entra_info", 1, &GlobalRow::entra_info); }
bool Database::setEntraCaja() { return setGlobalNumber("entra_caja", 1, &GlobalRow::entra_caja); }

// The cached value and the stored one may differ after this, until a getGlobal reads the stored
// one in.
bool Database::setPremioCaja(std::int64_t n) {
  // The running game spends the bonus from the cache, so only the stored value changes.
  return setGlobalNumber("premio_caja", n, nullptr);
}

// getGlobal skips this column, so the cached field holds what was last set through here and not
// what the file held at start-up.
bool Database::setPuntuacionQuobs(std::int64_t n) {
  return setGlobalNumber("puntuacion_quobs", n, &GlobalRow::puntuacion_quobs);
}

bool Database::setBlock(std::int64_t id) {
  const bool ok = runUpdate(
      "UPDATE logros SET block = 1 WHERE id = ?1",
      [id](sqlite3_stmt* stmt) { sqlite3_bind_int64(stmt, 1, id); }, "block");
  // Id 3 is entry 2. An id outside the cached list, or a list not yet read, changes only the
  // table.
  if (ok && id >= 1 && static_cast<std::size_t>(id) <= logros_.size()) logros_[id - 1].block = 1;
  return ok;
}

namespace {

// The stored members of a pending game, in the order of the statements below.
constexpr std::int64_t PartidaPendienteRow::*kPendingMembers[] = {
    &PartidaPendienteRow::modo,           &PartidaPendienteRow::puntos_partida,
    &PartidaPendienteRow::number_bombs,   &PartidaPendienteRow::bombs_desactive,
    &PartidaPendienteRow::is_ten_combos,  &PartidaPendienteRow::is_ten_quobs,
    &PartidaPendienteRow::is_fifty_quobs, &PartidaPendienteRow::is_treinta_quobs,
    &PartidaPendienteRow::is_treintaiseis_quobs, &PartidaPendienteRow::used_atomize,
    &PartidaPendienteRow::used_mixed,     &PartidaPendienteRow::used_clone,
};
constexpr const char* kPendingColumns =
    "modo, puntos_partida, number_bombs, bombs_desactive, is_ten_combos, is_ten_quobs, is_fifty_quobs, "
    "is_treinta_quobs, is_treintaiseis_quobs, used_atomize, used_mixed, used_clone";

}  // namespace

std::optional<std::int64_t> Database::addPartidaPendiente(const PartidaPendienteRow& row) {
  static const std::string sql = std::string("INSERT INTO partida_pendiente (") + kPendingColumns +
                                 ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
  const bool ok = runUpdate(
      sql.c_str(),
      [&row](sqlite3_stmt* stmt) {
        int index = 1;
        for (auto member : kPendingMembers) sqlite3_bind_int64(stmt, index++, row.*member);
      },
      "partida_pendiente");
  if (!ok) return std::nullopt;
  return sqlite3_last_insert_rowid(db_);
}

std::optional<PartidaPendienteRow> Database::oldestPartidaPendiente() {
  static const std::string sql =
      std::string("SELECT id, ") + kPendingColumns + " FROM partida_pendiente ORDER BY id LIMIT 1";
  Select select(db_, sql.c_str());
  if (!select.ok()) {
    logLine("read error! partida_pendiente");
    return std::nullopt;
  }
  if (!select.next()) {
    if (!select.finished()) logLine("read error! partida_pendiente");
    return std::nullopt;
  }
  PartidaPendienteRow row;
  row.id = columnNumber(select.get(), 0).value_or(0);
  int column = 1;
  for (auto member : kPendingMembers) row.*member = columnNumber(select.get(), column++).value_or(0);
  return row;
}

bool Database::removePartidaPendiente(std::int64_t id) {
  return runUpdate(
      "DELETE FROM partida_pendiente WHERE id = ?1", [id](sqlite3_stmt* stmt) { sqlite3_bind_int64(stmt, 1, id); },
      "partida_pendiente");
}

// Only the outermost call begins, commits or rolls back. A nested call runs its body inside the
// open transaction and returns false if any write so far has failed; the outer call then undoes
// everything, including what the nested one wrote.
bool Database::transaction(const std::function<void()>& body) {
  if (transactionDepth_ > 0) {
    ++transactionDepth_;
    // Lowers the depth again even when the body throws, so the outer call handles the exception
    // with the right depth.
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{transactionDepth_};
    body();
    return !transactionFailed_;
  }
  if (!db_ || readOnly_) {
    logLine(std::string("write error! transaction: ") + (db_ ? "read-only session" : "database not open"));
    return false;
  }

  // Taken before the body runs, since setters change the cache at once and not at the commit.
  Snapshot before{global_, logros_, upgrate_, premiosCaja_};
  // Assigning back keeps the very objects callers hold; only their values return.
  const auto restore = [&] {
    global_ = before.global;
    logros_ = before.logros;
    upgrate_ = before.upgrate;
    premiosCaja_ = before.premiosCaja;
  };
  const auto rollback = [&] {
    // After some errors, such as a full disk, SQLite may have rolled back by itself, and a second
    // ROLLBACK would only fail. The cache still has to be restored in that case.
    if (db_ && !sqlite3_get_autocommit(db_)) execSimple("ROLLBACK");
    restore();
    transactionDepth_ = 0;
    transactionFailed_ = false;
  };

  // Taking the write lock up front means the body never meets a busy database halfway.
  if (!execSimple("BEGIN IMMEDIATE")) return false;
  transactionDepth_ = 1;
  transactionFailed_ = false;
  try {
    body();
  } catch (...) {
    // Undoes everything first and then passes the exception on, so the caller sees it with cache
    // and file back in their old state.
    rollback();
    throw;
  }
  // The order matters: COMMIT is tried only when no write failed and the connection is still
  // there, as the body may have called close(). A failed COMMIT can leave the transaction open, so
  // it also goes through rollback.
  if (transactionFailed_ || !db_ || !execSimple("COMMIT")) {
    logLine("write error! transaction rolled back");
    rollback();
    return false;
  }
  transactionDepth_ = 0;
  return true;
}

}  // namespace quobs
