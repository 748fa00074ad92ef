// Every kind of working copy a start can meet, and what the player's progress looks like
// after it: a readable save is always used and kept, only a file that is no game database
// at all is set aside (once), and a damaged seed never reaches the player.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "game/scripts/data/database.h"
#include "temp_dir.h"

namespace quobs {
namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the bytes are in the file when
  // this returns.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string seedBytes() { return test::readBytes(test::resourceDir() / "database.db"); }

// A player's save: the seed with a nickname and quobs of their own.
constexpr const char* kNick = "Ana 'Q'";
// makeSave repeats both values inside its SQL text, so change them together.
constexpr std::int64_t kQuobs = 4321;
// What a fresh copy of the seed holds.
constexpr const char* kSeedNick = "PLAYER";
constexpr std::int64_t kSeedQuobs = 300;

// Builds the save by copying the seed and editing it. copy_file throws if `path` already exists.
// `moreSql` runs last in the same script, so it can delete or drop what the first statements have
// just set.
void makeSave(const fs::path& path, const std::string& moreSql = "") {
  fs::copy_file(test::resourceDir() / "database.db", path);
  test::runSql(path, "UPDATE global SET nick = 'Ana ''Q''', total_quobs = 4321; UPDATE logros SET block = 1 "
                     "WHERE id = 7;" + moreSql);
}

// Overwrites the root page of `table` with garbage: the table cannot be read, the rest can.
void damageTable(const fs::path& path, const std::string& table) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema WHERE name = ?1",
                     -1, &stmt, nullptr);
  sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  const auto root = sqlite3_column_int64(stmt, 0), pageSize = sqlite3_column_int64(stmt, 1);
  sqlite3_finalize(stmt);
  // Closed before the raw write below, so SQLite has no part in the damage.
  sqlite3_close(db);
  // Opening for both input and output keeps the existing contents; output alone would empty the
  // file.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  // SQLite numbers pages from 1, so page n starts at (n - 1) * pageSize: with 4096-byte pages,
  // root page 3 starts at byte 8192.
  file.seekp((root - 1) * pageSize);
  const std::string garbage(static_cast<std::size_t>(pageSize), '\x7f');
  file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// Another process holding the working copy locked while the game starts.
enum class Lock { None, ForOneSecond, WriterForGood, ExclusiveForGood };

// Forks a child that opens the file and takes the lock. The constructor waits for the child's
// answer on `ready`, so the code that follows meets a lock already held. The child keeps it for
// one second or until release() writes to `release_`, then rolls back, so the file's contents
// never change.
class LockHolder {
 public:
  LockHolder(const fs::path& path, Lock lock) {
    // Without a child `pid_` stays -1, which makes release() do nothing.
    if (lock == Lock::None) return;
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      sqlite3* db = nullptr;
      sqlite3_open(path.c_str(), &db);
      // BEGIN IMMEDIATE shuts out other writers but still lets them read, and the uncommitted
      // nickname must never show up in a reader. BEGIN EXCLUSIVE, used for the other two kinds,
      // shuts out readers of a rollback-journal database as well.
      const char* sql = lock == Lock::WriterForGood ? "BEGIN IMMEDIATE; UPDATE global SET nick = 'uncommitted'"
                                                    : "BEGIN EXCLUSIVE; SELECT count(*) FROM global";
      const char held = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 'y' : 'n';
      (void)!write(ready[1], &held, 1);
      // This lock goes away by itself while the game is starting; the lasting ones block in read()
      // until the parent sends its byte.
      if (lock == Lock::ForOneSecond) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
      } else {
        char c;
        (void)!read(release_[0], &c, 1);
      }
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      // _exit ends the child without running the destructors and exit handlers it inherited from
      // the test process.
      _exit(0);
    }
    char held = 'n';
    // Blocks until the child has tried its lock; 'n' means that the statement failed.
    EXPECT_EQ(read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y') << "the other process could not take its lock";
    close(ready[0]);
    close(ready[1]);
  }
  ~LockHolder() { release(); }
  // Can be called twice: the first call resets `pid_`, so the destructor then finds nothing to do.
  // The parent still has the pipe's read end open, so the write does not raise SIGPIPE even when a
  // one-second child has already gone.
  void release() {
    if (pid_ <= 0) return;
    (void)!write(release_[1], "x", 1);
    // Once the child has ended, its rollback and close are done and the file is free.
    waitpid(pid_, nullptr, 0);
    close(release_[0]);
    close(release_[1]);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
};

// Every table's rows as text, for "every stored value was kept".
using Dump = std::map<std::string, std::vector<std::string>>;

// Turns each row into "column=value;" pieces, which expectKept later takes apart again. Opening
// read-only means that taking a dump cannot alter the file being compared.
Dump dumpTables(const fs::path& path) {
  Dump dump;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (const std::string table : {"global", "logros", "upgrate", "premios_caja"}) {
    sqlite3_stmt* stmt = nullptr;
    // A table that is missing gets no entry at all, which is different from an entry with no rows.
    if (sqlite3_prepare_v2(db, ("SELECT * FROM " + table).c_str(), -1, &stmt, nullptr) != SQLITE_OK) continue;
    std::vector<std::string>& rows = dump[table];
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        // sqlite3_column_text gives a null pointer for an SQL NULL, which cannot be appended to a
        // string, so it is written as the word NULL.
        row += std::string(sqlite3_column_name(stmt, c)) + "=" + (text ? text : "NULL") + ";";
      }
      rows.push_back(row);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return dump;
}

// Each row of `before` is found in `after` with every field it had (added columns may follow).
void expectKept(const Dump& before, const Dump& after) {
  // Only tables present in `before` are walked, so one that had been dropped and was added back by
  // the start is not compared here.
  for (const auto& [table, rows] : before) {
    ASSERT_TRUE(after.contains(table)) << table;
    ASSERT_EQ(after.at(table).size(), rows.size()) << table;
    // Rows are matched by position, so the start must also leave their order as it was.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::string fields = rows[i];
      // Cuts one field off the front per turn: "id=7;block=1;" is looked up as "id=7;" and then
      // "block=1;". Looking for fields one by one, not for the whole row, is what lets a repaired
      // row have extra columns.
      for (std::size_t at = 0; (at = fields.find(';')) != std::string::npos; fields.erase(0, at + 1)) {
        EXPECT_NE(after.at(table)[i].find(fields.substr(0, at + 1)), std::string::npos)
            << table << " row " << i + 1 << " lost " << fields.substr(0, at);
      }
    }
  }
}

std::string storedText(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  std::string value = "<none>";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW &&
      sqlite3_column_text(stmt, 0))
    value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

// The prefix does not match "database.db-journal.corrupt-", so a journal that was set aside is not
// counted.
std::vector<fs::path> keptAside(const fs::path& docs) {
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(docs))
    if (entry.path().filename().string().starts_with("database.db.corrupt-")) kept.push_back(entry.path());
  return kept;
}

// One way of starting and what must come of it. The defaults describe a sound save: found,
// writable, not set aside and showing the player's own values, so each case sets only what
// differs.
struct Kind {
  const char* name = "";
  // Makes the working copy at the path before the start; null leaves none.
  std::function<void(const fs::path&)> make;
  Lock lock = Lock::None;
  bool corruptSeed = false;
  // What the start must do.
  CopyResult result = CopyResult::Found;
  bool readOnly = false;
  bool setAside = false;
  // The nickname and quobs the run shows.
  const char* nick = kNick;
  std::int64_t quobs = kQuobs;
  // An empty part is found in any line, so the default asks only that the start logged something.
  const char* logPart = "";
  // Further checks of the file after the start.
  std::function<void(const fs::path&)> after;
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

class WorkingCopyKinds : public testing::TestWithParam<Kind> {};

// Goes through four stages: prepare the file and note what it holds, start the game under the
// lock, read the file back after the database has closed, then start once more. `kind` tells what
// the run shows, while the stored values tell what is on disk, and these can differ.
TEST_P(WorkingCopyKinds, KeepThePlayersProgressOrSetAsideOnlyWhatIsNoDatabase) {
  const Kind& kind = GetParam();
  test::TempDir docs, badSeed;
  fs::path resources = test::resourceDir();
  if (kind.corruptSeed) {
    resources = badSeed.path();
    // Keeps at most the first 3000 bytes, SQLite's header among them, and follows them with 5000
    // bytes of junk, so the seed still begins like a database.
    writeBytes(resources / "database.db", seedBytes().substr(0, 3000) + std::string(5000, '\x01'));
  }
  const fs::path working = docs.path() / "database.db";
  if (kind.make) kind.make(working);
  // False for a directory and for no working copy; in both cases there are no bytes to compare
  // later.
  const bool wasFile = fs::is_regular_file(working);
  const std::string before = wasFile ? test::readBytes(working) : "";
  // Taken before the lock exists, since an exclusive lock would keep this read out too, and before
  // the start can add columns or tables.
  const Dump storedBefore = kind.result == CopyResult::Found ? dumpTables(working) : Dump{};
  // Under a lock against readers the run shows "PLAYER" and 300 while the file still holds the
  // save's nickname and 4321, so a read-only case is checked against these values, not against
  // `kind`.
  const std::string storedNick = kind.result == CopyResult::Found ? kNick : kSeedNick;
  const std::int64_t storedQuobs = kind.result == CopyResult::Found ? kQuobs : kSeedQuobs;

  test::LogLines log;
  {
    // Declared before `db`, so the lock is already held when the Database constructor opens the
    // file.
    LockHolder holder(working, kind.lock);
    Database db(resources, docs.path(), log.sink());
    const std::string lines = testing::PrintToString(log.lines);
    EXPECT_EQ(db.copyResult(), kind.result) << lines;
    EXPECT_EQ(db.readOnly(), kind.readOnly) << lines;
    EXPECT_TRUE(log.contains(kind.logPart)) << lines;
    const GlobalRow& global = db.getGlobal();
    EXPECT_EQ(global.nick, kind.nick);
    EXPECT_EQ(global.total_quobs, kind.quobs);
    // A read-only run refuses at once rather than storing half of anything.
    EXPECT_EQ(db.setTotalQuobs(kind.quobs + 1), !kind.readOnly);
    // The achievements must be complete in every case, also when the run uses the seed's values.
    EXPECT_EQ(db.getLogros().size(), 45u);
    // Every check above ran under the lock; from here on the file can be read again.
    holder.release();
  }

  // A writable run stored one more than it showed, 4322 for a save or 301 for a fresh copy; a
  // read-only run must leave the stored 4321.
  const std::int64_t expectedQuobs = kind.readOnly ? storedQuobs : kind.quobs + 1;
  EXPECT_EQ(storedText(working, "SELECT nick FROM global"), kind.readOnly ? storedNick : kind.nick);
  EXPECT_EQ(storedText(working, "SELECT total_quobs FROM global"), std::to_string(expectedQuobs));
  if (kind.result == CopyResult::Found) {
    // After a read-only run `global` stays in the comparison, because nothing at all may have
    // changed.
    Dump expected = storedBefore;
    if (!kind.readOnly) expected.erase("global");  // its quobs were just changed on purpose
    expectKept(expected, dumpTables(working));
  }
  if (kind.after) kind.after(working);

  const auto kept = keptAside(docs.path());
  // An ASSERT, not an EXPECT, because kept.front() below needs an element.
  ASSERT_EQ(kept.size(), kind.setAside ? 1u : 0u) << testing::PrintToString(log.lines);
  if (kind.setAside) {
    EXPECT_TRUE(log.contains("kept as " + kept.front().string())) << testing::PrintToString(log.lines);
    if (wasFile) {
      EXPECT_EQ(test::readBytes(kept.front()), before) << "the set-aside file is the player's, unchanged";
    }
  }

  // The next start uses what this one left, and sets nothing aside again.
  test::LogLines again;
  // The lock is gone and `resources` is the same, so a session that was read-only is writable now,
  // and a damaged seed no longer matters because a working copy exists.
  Database next(resources, docs.path(), again.sink());
  EXPECT_EQ(next.copyResult(), CopyResult::Found) << testing::PrintToString(again.lines);
  EXPECT_FALSE(next.readOnly());
  EXPECT_EQ(next.getGlobal().total_quobs, expectedQuobs);
  EXPECT_EQ(keptAside(docs.path()).size(), kept.size());
  EXPECT_FALSE(again.contains("not a usable game database")) << testing::PrintToString(again.lines);
}

// Leaves all other fields at Kind's defaults, which expect the file to be found and kept.
Kind kindOf(const char* name, std::function<void(const fs::path&)> make, Lock lock = Lock::None) {
  Kind k;
  k.name = name;
  k.make = std::move(make);
  k.lock = lock;
  return k;
}

// A player's save, changed by `sql`.
Kind saveKind(const char* name, std::string sql = "", Lock lock = Lock::None) {
  // `sql` is captured by value because the lambda runs inside the test, long after this call has
  // returned.
  return kindOf(name, [sql](const fs::path& p) { makeSave(p, sql); }, lock);
}

// For a file that must be rejected: it is kept under another name, and the run starts from a fresh
// copy with the seed's nickname and quobs. `why` is a piece of the log line that must appear.
Kind setAsideKind(const char* name, std::function<void(const fs::path&)> make, const char* why) {
  Kind k = kindOf(name, std::move(make));
  k.result = CopyResult::Copied;
  k.setAside = true;
  k.nick = kSeedNick;
  k.quobs = kSeedQuobs;
  k.logPart = why;
  return k;
}

std::vector<Kind> kinds() {
  std::vector<Kind> all;
  all.push_back(saveKind("Sound"));
  all.push_back(saveKind("LockedForOneSecond", "", Lock::ForOneSecond));

  Kind writer = saveKind("LockedForGoodByAWriter", "", Lock::WriterForGood);
  writer.readOnly = true;
  writer.logPart = "is locked by another program; this session runs read-only";
  all.push_back(writer);

  Kind exclusive = saveKind("LockedForGoodAgainstReaders", "", Lock::ExclusiveForGood);
  exclusive.readOnly = true;
  exclusive.nick = kSeedNick;
  exclusive.quobs = kSeedQuobs;
  exclusive.logPart = "runs on the seed's values and stores nothing";
  all.push_back(exclusive);

  Kind column = saveKind("MissingUnusedColumn", "ALTER TABLE global DROP COLUMN nivel_caja");
  column.logPart = "added column global.nivel_caja";
  column.after = [](const fs::path& p) { EXPECT_EQ(storedText(p, "SELECT nivel_caja FROM global"), "1"); };
  all.push_back(column);

  Kind table = saveKind("MissingUnusedTable", "DROP TABLE premios_caja");
  table.logPart = "added table premios_caja";
  table.after = [](const fs::path& p) {
    EXPECT_EQ(storedText(p, "SELECT count(*) FROM premios_caja"), "5");
    EXPECT_EQ(storedText(p, "SELECT premio_texto FROM premios_caja WHERE id = 1"), "250 QUOBS");
  };
  all.push_back(table);

  // A save from before finished games were kept for their evaluation.
  Kind pending = saveKind("OlderSaveWithoutPendingGames", "DROP TABLE partida_pendiente");
  pending.logPart = "added table partida_pendiente";
  pending.after = [](const fs::path& p) {
    EXPECT_EQ(storedText(p, "SELECT count(*) FROM partida_pendiente"), "0");
  };
  all.push_back(pending);

  // A later version's table, which this one never reads, with a damaged page.
  Kind damaged = kindOf("DamageInAnUnusedTable", [](const fs::path& p) {
    makeSave(p,
             "CREATE TABLE historial (partida INTEGER, puntos INTEGER);"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
             " INSERT INTO historial SELECT i, i * 3 FROM n;");
    damageTable(p, "historial");
  });
  damaged.logPart = "has damage outside the player's row";
  all.push_back(damaged);

  all.push_back(setAsideKind(
      "Garbage", [](const fs::path& p) { writeBytes(p, std::string(4096, '\x5a') + "not sqlite"); },
      "file is not a database"));
  all.push_back(setAsideKind(
      "TruncatedInsideItsHeader", [](const fs::path& p) { writeBytes(p, seedBytes().substr(0, 60)); }, "kept as"));
  all.push_back(setAsideKind(
      "TruncatedInsideItsFirstPage", [](const fs::path& p) { writeBytes(p, seedBytes().substr(0, 1500)); },
      "kept as"));
  all.push_back(setAsideKind("Empty", [](const fs::path& p) { writeBytes(p, ""); }, "table global is missing"));
  all.push_back(setAsideKind("NoPlayerRow", [](const fs::path& p) { makeSave(p, "DELETE FROM global"); },
                             "table global has no row"));
  all.push_back(setAsideKind("ADirectory", [](const fs::path& p) { fs::create_directory(p); }, "is a directory"));

  Kind seed = kindOf("CorruptSeedAndNoWorkingCopy", nullptr);
  seed.corruptSeed = true;
  seed.result = CopyResult::Copied;
  seed.nick = kSeedNick;
  seed.quobs = kSeedQuobs;
  seed.logPart = "using the seed built from the program's own SQL";
  all.push_back(seed);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkingCopyKinds, testing::ValuesIn(kinds()),
                         [](const testing::TestParamInfo<Kind>& info) { return info.param.name; });

// A journal left beside the rejected file belongs to it; played back into the fresh
// copy it would corrupt that too.
TEST(CorruptCopyJournal, TravelsWithTheRejectedFile) {
  test::TempDir docs;
  test::LogLines log;
  writeBytes(docs.path() / "database.db", "garbage");
  writeBytes(docs.path() / "database.db-journal", "old journal");

  Database db(test::resourceDir(), docs.path(), log.sink());
  EXPECT_EQ(db.copyResult(), CopyResult::Copied);
  EXPECT_FALSE(fs::exists(docs.path() / "database.db-journal"));
  // Stays false if no such entry exists; the contents are compared too, so a renamed but altered
  // journal fails.
  bool journalKept = false;
  for (const auto& entry : fs::directory_iterator(docs.path()))
    if (entry.path().filename().string().starts_with("database.db-journal.corrupt-"))
      journalKept = test::readBytes(entry.path()) == "old journal";
  EXPECT_TRUE(journalKept);
  EXPECT_EQ(db.getGlobal().nick, "PLAYER");
}

TEST(CorruptCopyJournal, WithoutItsFileIsNotPlayedIntoTheFreshCopy) {
  test::TempDir docs;
  test::LogLines log;
  // A live journal of another player's file (nick "OTHER"), left behind when that file
  // went away: a transaction larger than the page cache syncs its journal before it
  // ends, so the journal is hot when the process dies.
  {
    test::TempDir other;
    {
      // The inner block closes this connection before the fork, since an SQLite connection must
      // not be carried into a child process.
      Database first(test::resourceDir(), other.path(), [](std::string_view) {});
      ASSERT_TRUE(first.setNick("OTHER"));
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      sqlite3* raw = nullptr;
      sqlite3_open((other.path() / "database.db").c_str(), &raw);
      // 2000 rows of 500 random bytes come to about 1 MB, far more than a cache of two pages can
      // hold. The UPDATE makes SQLite save the page with "OTHER" in the journal first, so playing
      // it back would bring that page with it.
      sqlite3_exec(raw,
                   "PRAGMA cache_size = 2; BEGIN; UPDATE global SET nick = 'half';"
                   "CREATE TABLE filler (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                   "SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO filler "
                   "SELECT randomblob(500) FROM n;",
                   nullptr, nullptr, nullptr);
      // Leaves with the transaction open and the connection not closed, so the journal stays on
      // disk.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Guards the setup: without a journal the checks below would pass and prove nothing.
    ASSERT_TRUE(fs::exists(other.path() / "database.db-journal"));
    // Only the journal is brought over, so the start finds one with no database beside it.
    fs::copy_file(other.path() / "database.db-journal", docs.path() / "database.db-journal");
  }

  Database db(test::resourceDir(), docs.path(), log.sink());
  EXPECT_EQ(db.copyResult(), CopyResult::Copied);
  EXPECT_TRUE(log.contains("has no database")) << testing::PrintToString(log.lines);
  EXPECT_EQ(db.getGlobal().nick, "PLAYER");
  EXPECT_EQ(db.getLogros().size(), 45u);
}

TEST(CorruptCopyNames, ADifferentRejectedFileIsKeptBesideTheFirstAndTheSameOneIsNotKeptTwice) {
  test::TempDir docs;
  test::LogLines log;
  // The third round repeats the first one's bytes. `db` is closed at the end of each round, before
  // the next one overwrites the working copy.
  for (const char* bytes : {"first garbage", "second garbage", "first garbage"}) {
    writeBytes(docs.path() / "database.db", bytes);
    Database db(test::resourceDir(), docs.path(), log.sink());
    ASSERT_EQ(db.copyResult(), CopyResult::Copied);
  }
  // A multiset, because a plain set would hide a second copy of the same bytes.
  std::multiset<std::string> kept;
  for (const fs::path& path : keptAside(docs.path())) kept.insert(test::readBytes(path));
  EXPECT_EQ(kept, (std::multiset<std::string>{"first garbage", "second garbage"}));
  EXPECT_TRUE(log.contains("the same file is kept already as ")) << testing::PrintToString(log.lines);
}

}  // namespace
}  // namespace quobs
