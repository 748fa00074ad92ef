#pragma once
// The game database: the one SQLite connection of the run, the cached rows of
// its four tables and one setter per stored value.
//
// Notes for callers:
// - Cached rows are owned by the Database and live as long as it does. Every
//   getter refills its object in place and returns a reference to it, so keep
//   the reference (the scene context, the sound module): it always shows the
//   current values.
// - Numeric fields are `Number` (std::optional): a stored value that does not
//   read as a number is absent. Use `.value_or(0)` where absent means nothing.
// - Settings in the global row: `sound` (1 = music on), `fx` (1 = effects on),
//   `lenguaje` (interface language 1..7, 0 while none is chosen), `nick`
//   (ranking user name), `tutorial` (1 once the first-run tutorial is done),
//   `tuto_time` / `tuto_move` (mode tutorials shown). Budgets: `tiempo`
//   (seconds of a time game), `movimiento` (moves of a moves game). Currency:
//   `total_quobs`, `quobs_gastados`.
// - A setter writes at once and updates the cached field only after the write
//   succeeded; it returns whether it did. `setPremioCaja` leaves the cache alone; the one write
//   to the cache alone is `setCachedPremioCaja`, the bonus a running game has left.
// - Run the setters of one player action (a purchase, a gift-box payment, the
//   post-game evaluation) inside `transaction` so that either all of them are
//   stored or none is, and the cache matches what was stored:
//     db.transaction([&] {
//       db.setAtomize(*g.atomize + 5);
//       db.setTotalQuobs(*g.total_quobs - 500);
//       db.setQuobsGastados(*g.quobs_gastados + 500);
//     });
//   One commit costs about as much as one lone setter (one sync to disk), so a
//   transaction is also the cheaper way to store several values.
// - Every commit is told to the documents store (engine/files/documents_store.h): in a browser
//   it is kept only once that store has copied the file to IndexedDB.
// - When another program holds the file locked, or it is write-protected, the run is read-only:
//   every setter and transaction returns false with a log line and changes nothing (readOnly()).
// - Close with `close()` (program exit); the destructor closes too.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quobs {

/// A stored whole number; absent when the stored value does not read as one.
using Number = std::optional<std::int64_t>;

/// The cached row of table `global`: one field per column, named as the column.
struct GlobalRow {
  std::string nick;
  Number nivel_tiempo;
  Number nivel_movimiento;
  Number tiempo;
  Number movimiento;
  Number premio_caja;
  Number total_quobs;
  Number quobs_gastados;
  Number atomize;
  Number mixed;
  Number clone;
  Number atomize_gastados;
  Number mixed_gastados;
  Number desactive_gastados;
  Number clone_gastados;
  Number partidas_jugadas;
  Number partidas_jugadas_cajas;
  Number record_time;
  Number record_move;
  Number ultima_time;
  Number ultima_move;
  Number validar_record;
  /// Not filled by getGlobal; set only by setPuntuacionQuobs.
  Number puntuacion_quobs;
  Number lenguaje;
  Number tutorial;
  Number tuto_time;
  Number tuto_move;
  Number entra_info;
  Number entra_caja;
  Number compartir_logro;
  Number compartir_record;
  Number sound;
  Number fx;
  Number vibrate;
  Number caja_activa;
  Number nivel_caja;

  bool operator==(const GlobalRow&) const = default;
};

/// One cached `logros` row; element n-1 of the list belongs to achievement n.
struct LogroRow {
  /// 0 locked, 1 unlocked.
  Number block;

  bool operator==(const LogroRow&) const = default;
};

/// One cached `upgrate` row; element k-1 prices raising a budget from level k to k+1.
struct UpgrateRow {
  Number id;
  Number precio_time;
  Number precio_move;

  bool operator==(const UpgrateRow&) const = default;
};

/// One cached `premios_caja` row, numbers converted and texts kept.
struct PremioCajaRow {
  Number id;
  std::string nombre;
  std::string descripcion;
  Number premio;
  std::string premio_texto;
  Number numero_veces;

  bool operator==(const PremioCajaRow&) const = default;
};

/// One row of `partida_pendiente`: a finished game's tally, stored with its record check and
/// waiting for its evaluation. The flags are 0 or 1.
struct PartidaPendienteRow {
  /// The row's key, in the order the games ended; 0 before it is stored.
  std::int64_t id = 0;
  std::int64_t modo = 0;
  std::int64_t puntos_partida = 0;
  std::int64_t number_bombs = 0;
  std::int64_t bombs_desactive = 0;
  std::int64_t is_ten_combos = 0;
  std::int64_t is_ten_quobs = 0;
  std::int64_t is_fifty_quobs = 0;
  std::int64_t is_treinta_quobs = 0;
  std::int64_t is_treintaiseis_quobs = 0;
  std::int64_t used_atomize = 0;
  std::int64_t used_mixed = 0;
  std::int64_t used_clone = 0;

  bool operator==(const PartidaPendienteRow&) const = default;
};

/// How the working copy came to be when the database was first used.
enum class CopyResult {
  /// The working copy already existed and was kept.
  Found = 1,
  /// The seed was copied into the documents directory.
  Copied = 2,
  /// Copying the seed failed ("writeFileName open error!", "read error!", "write error!").
  Failed = 3,
};

/// Receives one console line.
using LogSink = std::function<void(std::string_view)>;

/// The game database. One per run; not copyable, not movable (callers hold references
/// into it).
class Database {
 public:
  /// Makes the working copy `documentsDir`/database.db from the seed
  /// `resourceDir`/database.db (see makeWorkingCopy: a readable copy is kept and brought up
  /// to date, only one that is no game database is moved aside), then opens the one
  /// connection. A missing or damaged seed is rebuilt from the program's own SQL. Lines go
  /// to `log` (stdout if empty).
  Database(std::filesystem::path resourceDir, std::filesystem::path documentsDir,
           LogSink log = {});
  /// Closes the connection if it is still open.
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  /// The outcome of making the working copy.
  CopyResult copyResult() const { return copyResult_; }
  /// Path of the working copy.
  const std::filesystem::path& workingPath() const { return workingPath_; }
  /// True when this run stores nothing: the working copy is locked by another program or
  /// write-protected (its values are read), or could not even be read (the seed's are).
  bool readOnly() const { return readOnly_; }

  /// Reads every row of `global` into the cached row (the last row read wins) and returns it.
  GlobalRow& getGlobal();
  /// Reads every row of `logros` in stored order into the cached list and returns it.
  std::vector<LogroRow>& getLogros();
  /// Reads every row of `upgrate` in stored order into the cached list and returns it.
  std::vector<UpgrateRow>& getUpgrate();
  /// Reads every row of `premios_caja` in stored order into the cached list and returns it.
  std::vector<PremioCajaRow>& getPremiosCaja();
  /// The cached `lenguaje`; meaningful after a first getGlobal.
  Number getLenguaje() const { return global_.lenguaje; }
  /// The cached global row as the last read or write left it, without reading: the one place
  /// the bonus a game has left is kept (getGlobal would read the stored 0 over it).
  const GlobalRow& cachedGlobal() const { return global_; }
  /// The open connection, or null when none could be opened or it was closed.
  sqlite3* getDB() const { return db_; }
  /// Closes the connection (program exit); later setters return false.
  void close();

  /// Runs `body` as one transaction: every write it makes is committed together or
  /// none is. Returns true when it committed. On failure (a setter failed inside, the
  /// commit failed, or `body` threw) the writes are rolled back and the cached rows are
  /// restored to what they were before `body`, direct changes included; an exception is
  /// rethrown after that. When no transaction can be begun (no connection, the file
  /// locked, a read-only run) `body` does not run and the result is false. A nested call joins the outer
  /// transaction.
  bool transaction(const std::function<void()>& body);

  /// Setters of the global row: store the value in its column; on success put it in
  /// the cached row and return true, else return false and leave the cache as it was.
  bool setNick(std::string_view nick);
  bool setNivelTiempo(std::int64_t n);
  bool setNivelMovimiento(std::int64_t n);
  bool setTiempo(std::int64_t n);
  bool setMovimiento(std::int64_t n);
  bool setTotalQuobs(std::int64_t n);
  bool setQuobsGastados(std::int64_t n);
  bool setAtomize(std::int64_t n);
  bool setMixed(std::int64_t n);
  bool setClone(std::int64_t n);
  bool setAtomizeGastados(std::int64_t n);
  bool setMixedGastados(std::int64_t n);
  bool setDesactiveGastados(std::int64_t n);
  bool setCloneGastados(std::int64_t n);
  bool setPartidasJugadas(std::int64_t n);
  bool setPartidasJugadasCajas(std::int64_t n);
  bool setRecordTime(std::int64_t n);
  bool setRecordMove(std::int64_t n);
  bool setUltimaTime(std::int64_t n);
  bool setUltimaMove(std::int64_t n);
  bool setValidarRecord(std::int64_t n);
  bool setLenguaje(std::int64_t n);
  bool setCompartirLogro(std::int64_t n);
  bool setCompartirRecord(std::int64_t n);
  bool setSound(std::int64_t n);
  bool setFx(std::int64_t n);
  bool setVibrate(std::int64_t n);
  bool setCajaActiva(std::int64_t n);
  bool setNivelCaja(std::int64_t n);
  /// Store 1 in their column, with the same cache and result rule.
  bool setTutorial();
  bool setTutoTime();
  bool setTutoMove();
  bool setEntraInfo();
  bool setEntraCaja();
  /// Stores n in `premio_caja` but leaves the cached `premio_caja` as it was.
  bool setPremioCaja(std::int64_t n);
  /// Puts n in the cached `premio_caja` only, storing nothing: a game stores 0 as it starts (its
  /// bonus is used up even if it is closed) and keeps here what is left, which a restarted
  /// game takes on; after a stored bonus, the cache follows it. A transaction's rollback
  /// restores it like any cached value.
  void setCachedPremioCaja(std::int64_t n) { global_.premio_caja = n; }
  /// Stores n in `puntuacion_quobs`; on success also in the cached field of that name.
  bool setPuntuacionQuobs(std::int64_t n);
  /// Sets `block` to 1 in the `logros` row with this id; on success also in cached
  /// entry `id` (element id-1) when the list holds it.
  bool setBlock(std::int64_t id);

  /// Finished games waiting for their evaluation (table `partida_pendiente`, not cached):
  /// stores row (its id is chosen here) and returns the new id, nullopt when the write failed;
  /// the oldest waiting game, nullopt when none waits or it cannot be read; and clearing one
  /// by id (true when the statement ran, also when no such row was left).
  std::optional<std::int64_t> addPartidaPendiente(const PartidaPendienteRow& row);
  std::optional<PartidaPendienteRow> oldestPartidaPendiente();
  bool removePartidaPendiente(std::int64_t id);

 private:
  struct Snapshot;

  bool setGlobalNumber(const char* column, std::int64_t n, Number GlobalRow::*field);
  bool runUpdate(const char* sql, const std::function<void(sqlite3_stmt*)>& bind,
                 const char* what);
  bool execSimple(const char* sql);
  void logLine(std::string_view line) const;

  LogSink log_;
  std::filesystem::path workingPath_;
  CopyResult copyResult_ = CopyResult::Failed;
  bool readOnly_ = false;
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;

  GlobalRow global_;
  std::vector<LogroRow> logros_;
  std::vector<UpgrateRow> upgrate_;
  std::vector<PremioCajaRow> premiosCaja_;

  int transactionDepth_ = 0;
  bool transactionFailed_ = false;
};

}  // namespace quobs
