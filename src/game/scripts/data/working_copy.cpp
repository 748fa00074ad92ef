/*
 * Settles which database file the run works on: a file whose `global` row reads is kept, another
 * is moved out of the way, and the seed is written where no file remains. makeWorkingCopy leads:
 * journals are read into memory, SQLite opens the file, and readPlayerRow gives a verdict. Usable
 * goes on to bringUpToDate, Locked returns at once with the file untouched, and Unusable passes
 * through setAside to copySeed. The order matters, since opening can alter the journals and the
 * connection has to be closed before the file is moved.
 */
#include "game/scripts/data/working_copy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/scripts/data/schema.h"
#include "game/scripts/data/seed_reference.h"

namespace quobs {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAsideMark = ".corrupt-";

bool exists(const fs::path& path, const LogSink& log) {
  std::ifstream file(path, std::ios::binary);
  const bool found = file.is_open();
  log((found ? "File found: " : "File does not exist: ") + path.string());
  return found;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fixed width, in UTC and without colons, so kept names sort by time. It resolves to one second;
// asideName separates files that share a stamp.
std::string utcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// A name next to `path` that no file has yet.
fs::path asideName(const fs::path& path, const std::string& stamp) {
  const std::string base = path.string() + kAsideMark + stamp;
  fs::path candidate = base;
  // Later files with the same stamp get "-2", then "-3"; the first has no number.
  for (int n = 2; fs::exists(candidate); ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

// A file set aside earlier with exactly these bytes, so the same file is never kept twice.
fs::path keptAlready(const fs::path& working, const std::string& bytes) {
  std::error_code ec;
  const std::string prefix = working.filename().string() + kAsideMark;
  // A directory that cannot be listed yields no entries here, so nothing counts as kept and the
  // file is moved aside as usual.
  for (const auto& entry : fs::directory_iterator(working.parent_path(), ec)) {
    if (!entry.path().filename().string().starts_with(prefix) || !entry.is_regular_file(ec)) continue;
    // Comparing sizes first means only files of equal length are read in full.
    if (entry.file_size(ec) == bytes.size() && readAll(entry.path()) == bytes) return entry.path();
  }
  return {};
}

// Journals beside the working copy, read before the check: opening a damaged file
// can make the database discard its journal, and the journal belongs with the file.
struct Companion {
  fs::path path;
  std::string bytes;
};

std::vector<Companion> readCompanions(const fs::path& working) {
  std::vector<Companion> found;
  // "-shm" is left out because it is only an index that SQLite rebuilds from the "-wal" file.
  for (const char* suffix : {"-journal", "-wal"}) {
    const fs::path path = working.string() + suffix;
    std::ifstream in(path, std::ios::binary);
    if (in) found.push_back({path, readAll(path)});
  }
  return found;
}

// Moves a rejected working copy out of the way and keeps its journals beside it; a
// stale journal left next to a fresh copy would otherwise be played back into it.
bool setAside(const fs::path& working, const std::vector<Companion>& companions,
              const std::string& why, const LogSink& log) {
  std::error_code ec;
  const std::string stamp = utcStamp();
  const std::string intro = "database error! " + working.string() + " is not a usable game database (" + why + ")";
  // A directory has no bytes to compare, so it goes straight to the rename.
  const fs::path same = fs::is_regular_file(working, ec) ? keptAlready(working, readAll(working)) : fs::path();
  if (!same.empty()) {
    fs::remove(working, ec);
    if (ec) {
      log("database error! cannot remove " + working.string() + ": " + ec.message());
      return false;
    }
    log(intro + "; the same file is kept already as " + same.string());
  } else {
    const fs::path aside = asideName(working, stamp);
    fs::rename(working, aside, ec);
    if (ec) {
      log("database error! cannot move aside " + working.string() + ": " + ec.message());
      return false;
    }
    log(intro + "; kept as " + aside.string());
  }
  // Written from memory, not moved, because the files on disk may have changed or gone once SQLite
  // opened the database. They share the stamp of a database moved aside in this call, which shows
  // what belongs together.
  for (const Companion& companion : companions) {
    std::ofstream(asideName(companion.path, stamp), std::ios::binary) << companion.bytes;
  }
  // Reached only once the database itself is out of the way; on the failures above, its journals
  // stay beside it.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(working.string() + suffix, ec);
  return true;
}

// write may take only part of the data or be interrupted by a signal, so it is repeated from where
// it stopped. A result of 0 counts as failure, which keeps the loop from spinning forever.
bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A rename survives a power loss only once its directory is synced as well. Failure is ignored, as
// the new file is already in place by then.
void syncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

CopyResult copySeed(const std::string& bytes, const fs::path& working, const LogSink& log) {
  // A documents directory that does not exist yet (a first run) is made here.
  std::error_code dirError;
  fs::create_directories(working.parent_path(), dirError);
  // Placed beside the target so the rename stays within one file system and replaces the name in
  // one step. A leftover from an interrupted run is truncated by the open.
  const fs::path temp = working.string() + ".part";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    log("writeFileName open error!");
    return CopyResult::Failed;
  }
  std::error_code ec;
  // A seed that could not be had arrives as no bytes; stopping here keeps an empty file from
  // taking the database's name.
  if (bytes.empty()) {
    ::close(fd);
    fs::remove(temp, ec);
    log("read error!");
    return CopyResult::Failed;
  }
  // Synced before the rename; otherwise a power loss could leave the final name on incomplete
  // data.
  const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  // A separate statement, so the descriptor is released even when writing failed.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    fs::remove(temp, ec);
    log("write error!");
    return CopyResult::Failed;
  }
  fs::rename(temp, working, ec);
  if (ec) {
    fs::remove(temp, ec);
    log("write error!");
    return CopyResult::Failed;
  }
  syncDirectory(working.parent_path());
  return CopyResult::Copied;
}

// A journal without its file would be played back into the fresh copy.
void setOrphanJournalsAside(const fs::path& working, const LogSink& log) {
  std::error_code ec;
  const std::string stamp = utcStamp();
  for (const char* suffix : {"-journal", "-wal"}) {
    const fs::path orphan = working.string() + suffix;
    if (!fs::exists(orphan, ec)) continue;
    const fs::path aside = asideName(orphan, stamp);
    fs::rename(orphan, aside, ec);
    log("database error! " + orphan.string() + " has no database; kept as " + aside.string());
  }
  fs::remove(working.string() + "-shm", ec);
}

// Closes on every way out of its scope, including after a failed open, which usually still leaves
// a handle to release. Closing null does nothing.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close_v2(db); }
};

// The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, SQLITE_BUSY.
bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Locked is kept apart from Unusable because a file that cannot be read right now may be intact
// and must not be set aside.
enum class Verdict { Usable, Unusable, Locked };

struct Inspection {
  Verdict verdict = Verdict::Unusable;
  std::string why;
};

// The one thing the game cannot do without is the player's row.
Inspection readPlayerRow(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT * FROM global LIMIT 1", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  // Copied before the finalize, which may change the connection's message. A file that is not a
  // database already fails at the prepare, leaving a null statement that finalize accepts.
  const std::string message = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  if (rc == SQLITE_ROW) return {Verdict::Usable, {}};
  if (rc == SQLITE_DONE) return {Verdict::Unusable, "table global has no row"};
  if (isBusy(rc)) return {Verdict::Locked, message};
  if (message.starts_with("no such table")) return {Verdict::Unusable, "table global is missing"};
  return {Verdict::Unusable, message};
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

// Adds what the copy lacks, in one transaction; that transaction also tells whether another
// program holds the file's write lock for good.
Session bringUpToDate(sqlite3* db, const SeedReference& seed, const fs::path& working, const LogSink& log) {
  const std::string readOnly = "; this session runs read-only and stores nothing";
  // SQLite falls back to a read-only connection when a write-protected file is opened for writing,
  // so the open itself does not reveal this.
  if (sqlite3_db_readonly(db, "main") == 1) {
    log("database error! " + working.string() + " is write-protected" + readOnly);
    return Session::ReadOnly;
  }
  // IMMEDIATE takes the write lock now, after waiting up to the busy timeout; a plain BEGIN would
  // put off finding another writer until the first change.
  int rc = exec(db, "BEGIN IMMEDIATE");
  if (isBusy(rc)) {
    log("database error! " + working.string() + " is locked by another program" + readOnly);
    return Session::ReadOnly;
  }
  if (rc != SQLITE_OK) {
    log("database error! cannot check " + working.string() + " against the seed: " + sqlite3_errmsg(db));
    return Session::ReadWrite;
  }
  std::vector<std::string> added;
  const std::string why = seed.db() ? addMissingFromSeed(db, seed.db(), added) : std::string();
  // Rolling back undoes a partly finished addition and, when nothing was lacking, releases the
  // lock without a write.
  if (!why.empty() || added.empty()) {
    exec(db, "ROLLBACK");
    if (!why.empty()) log("database error! cannot add what " + working.string() + " lacks (" + why + "); using it as it is");
    return Session::ReadWrite;
  }
  rc = exec(db, "COMMIT");
  if (rc != SQLITE_OK) {
    // Saved first because the rollback replaces the message. The rollback is needed since a COMMIT
    // that fails as busy leaves the transaction open.
    const std::string message = sqlite3_errmsg(db);
    exec(db, "ROLLBACK");
    if (isBusy(rc)) {
      log("database error! " + working.string() + " is locked by another program" + readOnly);
      return Session::ReadOnly;
    }
    log("database error! cannot add what " + working.string() + " lacks (" + message + "); using it as it is");
    return Session::ReadWrite;
  }
  log("database: " + working.string() + " brought up to date with the seed, every stored value kept; added " +
      joined(added));
  return Session::ReadWrite;
}

}  // namespace

WorkingCopy makeWorkingCopy(const SeedReference& seed, const fs::path& working, const LogSink& log) {
  std::error_code ec;
  // Empty means no file was there; any text means the file was rejected and must be moved before
  // the seed is written.
  std::string why;
  std::vector<Companion> companions;
  // Tested first because opening a directory as a stream can succeed.
  if (fs::is_directory(working, ec)) {
    log("File found: " + working.string());
    why = "it is a directory";
  } else if (exists(working, log)) {
    companions = readCompanions(working);
    // Lives only in this branch, so the file is closed before setAside moves it.
    Connection connection;
    if (sqlite3_open_v2(working.c_str(), &connection.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      why = std::string("cannot open: ") + (connection.db ? sqlite3_errmsg(connection.db) : "out of memory");
    } else {
      // Set before the first read, so a brief lock is waited out rather than reported.
      sqlite3_busy_timeout(connection.db, kBusyTimeoutMs);
      const Inspection inspection = readPlayerRow(connection.db);
      if (inspection.verdict == Verdict::Locked) {
        log("database error! " + working.string() + " is locked by another program (" + inspection.why +
            "); this session runs on the seed's values and stores nothing");
        return {CopyResult::Found, Session::SeedValues};
      }
      if (inspection.verdict == Verdict::Usable) {
        if (const std::string damage = damageFound(connection.db); !damage.empty()) {
          log("database error! " + working.string() + " has damage outside the player's row (" + damage +
              "); the file is used and left as it is");
        }
        return {CopyResult::Found, bringUpToDate(connection.db, seed, working, log)};
      }
      why = inspection.why;
    }
  } else if (fs::exists(working, ec)) {
    // The name exists but could not be opened for reading, for example for lack of permission.
    why = "cannot be read";
  }
  // Never overwrite the player's file: if it cannot be moved, run on it as it is.
  if (!why.empty() && !setAside(working, companions, why, log)) return {CopyResult::Failed, Session::ReadWrite};
  // Only for a missing database; setAside has already dealt with the journals of a rejected one.
  if (why.empty()) setOrphanJournalsAside(working, log);
  return {copySeed(seed.bytes(), working, log), Session::ReadWrite};
}

}  // namespace quobs
