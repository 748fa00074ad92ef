#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "server/log.h"
#include "server/sqlite_load.h"

namespace rankd {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS devices("
    "  device TEXT PRIMARY KEY, name TEXT NOT NULL DEFAULT '',"
    "  so TEXT NOT NULL DEFAULT '', locate TEXT NOT NULL DEFAULT '') WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS entries("
    "  device TEXT NOT NULL, mode INTEGER NOT NULL, score INTEGER NOT NULL, arrival INTEGER NOT NULL,"
    "  PRIMARY KEY(device, mode)) WITHOUT ROWID;";

// The best-of write: one statement that inserts or raises the entry and leaves a lower score alone.
constexpr const char* kBestOf =
    "INSERT INTO entries(device, mode, score, arrival) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(device, mode) DO UPDATE SET score = excluded.score, arrival = excluded.arrival "
    "WHERE excluded.score > entries.score";
constexpr const char* kSetName =
    "INSERT INTO devices(device, name) VALUES(?1, ?2) "
    "ON CONFLICT(device) DO UPDATE SET name = excluded.name WHERE name IS NOT excluded.name";
constexpr const char* kRegister =
    "INSERT INTO devices(device, name, so, locate) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(device) DO UPDATE SET name = excluded.name, so = excluded.so, locate = excluded.locate";

// Log size at which the checkpointer is woken early (SQLite's own default threshold).
constexpr int kCheckpointFrames = 1000;

// Most jobs one transaction takes; bounds the time a waiting request spends behind others.
constexpr std::size_t kMaxBatch = 512;

// While the store is unhealthy, the writer probes the file this often when no write comes.
constexpr auto kProbeInterval = std::chrono::seconds(1);

// One line a second at most while the disk is full or the file is locked, with a count.
ThrottledLog& storeErrors() {
  static ThrottledLog log;
  return log;
}

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}


}  // namespace

struct SqliteStore::Statements {
  sqlite3_stmt* bestOf = nullptr;
  sqlite3_stmt* setName = nullptr;
  sqlite3_stmt* registerDevice = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  ~Statements() {
    for (sqlite3_stmt* s : {bestOf, setName, registerDevice, begin, commit, rollback}) sqlite3_finalize(s);
  }
};

SqliteStore::SqliteStore(const std::string& path, std::size_t cacheBytes, double queueSeconds)
    : cacheBytes_(cacheBytes), queueSeconds_(queueSeconds) {
  // A file that opens but cannot take a write (read-only, full disk, another owner) would answer every
  // write 503 while looking healthy: refuse it at start instead.
  if (!open(path) || !probeWrite() || !load(path)) {
    statements_.reset();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  writer_ = std::thread([this] { writerLoop(); });
  std::string mode;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  sqlite3_finalize(statement);
  if (mode == "wal") {
    // The hook replaces SQLite's own checkpoint-on-commit: it only wakes the checkpointer.
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int frames) {
          auto* store = static_cast<SqliteStore*>(self);
          if (frames >= kCheckpointFrames) {
            std::lock_guard lock(store->checkpointMutex_);
            store->checkpointDue_ = true;
            store->checkpointWanted_.notify_one();
          }
          return SQLITE_OK;
        },
        this);
    checkpointer_ = std::thread([this, path] { checkpointLoop(path); });
  } else if (path != ":memory:") {
    logMessage("rankd: " + path + " is not in WAL mode (journal mode " + mode + ")");
  }
}

void SqliteStore::checkpointLoop(std::string path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    logMessage("rankd: checkpointer cannot open " + path + "; the log grows until restart");
    sqlite3_close(db);
    return;
  }
  sqlite3_exec(db, ("PRAGMA synchronous=FULL; " + cachePragma()).c_str(), nullptr, nullptr, nullptr);
  std::unique_lock lock(checkpointMutex_);
  while (!checkpointStop_) {
    checkpointWanted_.wait_for(lock, std::chrono::seconds(1), [&] { return checkpointDue_ || checkpointStop_; });
    checkpointDue_ = false;
    lock.unlock();
    // PASSIVE never blocks the writer; frames it cannot copy yet are taken on the next round.
    int logFrames = 0;
    int copied = 0;
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied) != SQLITE_OK &&
        sqlite3_errcode(db) != SQLITE_BUSY) {
      storeErrors().report(std::string("rankd: checkpoint failed: ") + sqlite3_errmsg(db));
    }
    lock.lock();
  }
  lock.unlock();
  sqlite3_close(db);
}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(checkpointMutex_);
    checkpointStop_ = true;
  }
  checkpointWanted_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queueReady_.notify_all();
  if (writer_.joinable()) writer_.join();
  statements_.reset();
  if (db_) sqlite3_close(db_);
}

std::string SqliteStore::cachePragma() const {
  // A negative cache_size is a bound in KiB.
  return "PRAGMA cache_size=-" + std::to_string(std::max<std::size_t>(cacheBytes_ / 1024, 64)) + ";";
}

bool SqliteStore::open(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    error_ = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    return false;
  }
  sqlite3_busy_timeout(db_, 5000);
  char* message = nullptr;
  // synchronous=FULL in WAL mode syncs the log on every commit, so an answered write survives a crash.
  std::string setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; " + cachePragma() + kSchema;
  if (sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    error_ = std::string("cannot set up ") + path + ": " + (message ? message : "?");
    sqlite3_free(message);
    return false;
  }
  statements_ = std::make_unique<Statements>();
  Statements& s = *statements_;
  for (auto [sql, target] : {std::pair{kBestOf, &s.bestOf}, std::pair{kSetName, &s.setName},
                             std::pair{kRegister, &s.registerDevice}, std::pair{"BEGIN IMMEDIATE", &s.begin},
                             std::pair{"COMMIT", &s.commit}, std::pair{"ROLLBACK", &s.rollback}}) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, target, nullptr) != SQLITE_OK) {
      error_ = std::string("cannot prepare: ") + sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

bool SqliteStore::probeWrite() {
  if (sqlite3_db_readonly(db_, "main") == 1) {
    error_ = "cannot write " + std::string(sqlite3_db_filename(db_, "main")) + ": it opened read-only";
    return false;
  }
  // Setting the header's user version to the value it holds still writes and commits that page.
  sqlite3_stmt* read = nullptr;
  int version = 0;
  if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK &&
      sqlite3_step(read) == SQLITE_ROW) {
    version = sqlite3_column_int(read, 0);
  }
  sqlite3_finalize(read);
  std::string probe = "BEGIN IMMEDIATE; PRAGMA user_version=" + std::to_string(version) + "; COMMIT";
  char* message = nullptr;
  if (sqlite3_exec(db_, probe.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  error_ = std::string("cannot write ") + sqlite3_db_filename(db_, "main") + ": " + (message ? message : "?");
  sqlite3_free(message);
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

bool SqliteStore::load(const std::string& path) {
  auto started = std::chrono::steady_clock::now();
  LoadResult loaded = loadRanking(db_, path, ranking_, std::max(1u, std::thread::hardware_concurrency()));
  if (!loaded.ok) {
    error_ = loaded.error;
    return false;
  }
  if (loaded.skippedRows > 0) {
    logMessage("rankd: " + path + ": " + std::to_string(loaded.skippedRows) +
               " rows this program never writes were left out of the ranking");
  }
  nextArrival_ = std::max(nextArrival_, loaded.highestArrival + 1);
  // The load's buffers are gone; hand their pages back rather than keep them resident.
  malloc_trim(0);
  loadSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return true;
}

bool SqliteStore::changesNothing(const Submission& submission) const {
  std::shared_lock lock(rankingMutex_);
  std::optional<Ranking::Device> device = ranking_.find(submission.deviceId);
  if (!device) return false;
  std::optional<RankKey> key = ranking_.key(submission.mode, *device);
  return key && key->score >= submission.record && ranking_.name(*device) == submission.user;
}

void SqliteStore::submitRecord(Submission submission, Stored done) {
  if (submission.record > RankIndex::kMaxScore) {
    done(false);
    return;
  }
  // A submission that would change nothing needs no commit: answer from the mirror.
  if (changesNothing(submission)) {
    done(true);
    return;
  }
  enqueue(Job{std::move(submission), std::move(done)});
}

void SqliteStore::registerDevice(Registration registration, Stored done) {
  enqueue(Job{std::move(registration), std::move(done)});
}

void SqliteStore::enqueue(Job job) {
  {
    std::lock_guard lock(queueMutex_);
    if (ok() && !stopping_) {
      job.queuedAt = secondsNow();
      queue_.push_back(std::move(job));
      queueReady_.notify_one();
      return;
    }
  }
  job.done(false);
}

void SqliteStore::topTen(int mode, std::string deviceId, Listed done) {
  std::optional<TopTen> answer;
  {
    std::shared_lock lock(rankingMutex_);
    answer = ranking_.topTen(mode, deviceId);
  }
  done(std::move(answer));
}

void SqliteStore::entryCounts(Counted done) {
  EntryCounts counts;
  {
    std::shared_lock lock(rankingMutex_);
    for (int mode = 0; mode < kModeCount; ++mode) counts[mode] = ranking_.count(mode);
  }
  done(counts);
}

void SqliteStore::writerLoop() {
  std::unique_lock lock(queueMutex_);
  for (;;) {
    bool woken = queueReady_.wait_for(lock, kProbeInterval, [&] { return stopping_ || !queue_.empty(); });
    if (!woken) {
      // No write came for a while: if the last commit failed, find out whether the file takes one
      // now, so health comes back even when no client writes.
      if (!writable_.load(std::memory_order_relaxed)) {
        lock.unlock();
        if (probeWrite()) {
          writable_ = true;
          logMessage("rankd: the database takes writes again");
        }
        lock.lock();
      }
      continue;
    }
    if (queue_.empty()) return;
    std::vector<Job> expired;
    std::vector<Job> batch = takeBatch(expired);
    lock.unlock();
    // One bad job must not fail the others: on a rollback each gets a transaction of its own. A
    // transaction that could not begin (the file locked, the disk gone) would fail each of them alike.
    if (!batch.empty() && commitBatch(batch) == Outcome::rolledBack && batch.size() > 1) {
      for (Job& job : batch) commitBatch(std::span(&job, 1));
    }
    for (Job& job : expired) job.done(false);
    for (Job& job : batch) job.done(job.committed);
    lock.lock();
  }
}

std::vector<SqliteStore::Job> SqliteStore::takeBatch(std::vector<Job>& expired) {
  std::vector<Job> batch;
  batch.reserve(std::min(queue_.size(), kMaxBatch));
  double now = secondsNow();
  while (!queue_.empty() && batch.size() < kMaxBatch) {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    if (queueSeconds_ > 0 && now - job.queuedAt > queueSeconds_) {
      expired.push_back(std::move(job));
    } else {
      batch.push_back(std::move(job));
    }
  }
  return batch;
}

SqliteStore::Outcome SqliteStore::commitBatch(std::span<Job> batch) {
  Statements& s = *statements_;
  auto run = [](sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
  };
  if (!run(s.begin)) {
    writable_ = false;
    storeErrors().report(std::string("rankd: cannot begin a transaction: ") + sqlite3_errmsg(db_));
    return Outcome::notBegun;
  }
  bool ok = true;
  for (Job& job : batch) {
    job.newKey.reset();
    if (!(ok = execute(job))) break;
  }
  if (ok && run(s.commit)) {
    std::unique_lock lock(rankingMutex_);
    for (Job& job : batch) {
      apply(job);
      job.committed = true;
    }
    writable_ = true;
    return Outcome::committed;
  }
  writable_ = false;
  storeErrors().report(std::string("rankd: write rolled back: ") + sqlite3_errmsg(db_));
  run(s.rollback);
  return Outcome::rolledBack;
}

bool SqliteStore::execute(Job& job) {
  Statements& s = *statements_;
  auto run = [](sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE;
  };
  if (const auto* registration = std::get_if<Registration>(&job.write)) {
    const Registration& r = *registration;
    bindText(s.registerDevice, 1, r.deviceId);
    bindText(s.registerDevice, 2, r.username);
    bindText(s.registerDevice, 3, r.so);
    bindText(s.registerDevice, 4, r.locate);
    return run(s.registerDevice);
  }
  const Submission& sub = std::get<Submission>(job.write);
  bindText(s.setName, 1, sub.deviceId);
  bindText(s.setName, 2, sub.user);
  if (!run(s.setName)) return false;
  std::uint64_t arrival = nextArrival_;
  bindText(s.bestOf, 1, sub.deviceId);
  sqlite3_bind_int(s.bestOf, 2, sub.mode);
  sqlite3_bind_int64(s.bestOf, 3, sub.record);
  sqlite3_bind_int64(s.bestOf, 4, static_cast<sqlite3_int64>(arrival));
  if (!run(s.bestOf)) return false;
  if (sqlite3_changes(db_) == 1) {
    job.newKey = RankKey{sub.record, arrival};
    ++nextArrival_;
  }
  return true;
}

void SqliteStore::apply(const Job& job) {
  if (const auto* registration = std::get_if<Registration>(&job.write)) {
    ranking_.setName(ranking_.device(registration->deviceId), registration->username);
    return;
  }
  const Submission& submission = std::get<Submission>(job.write);
  Ranking::Device device = ranking_.device(submission.deviceId);
  ranking_.setName(device, submission.user);
  if (job.newKey) ranking_.setKey(submission.mode, device, *job.newKey);
}

}  // namespace rankd
