#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "server/ranking.h"
#include "server/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rankd {

/// The embedded store: one SQLite file in WAL mode with full synchronous commits, mirrored by an
/// in-memory `Ranking` that answers every read. Writes go to one writer thread that commits the
/// writes waiting at that moment in one transaction (group commit); a write returns after its commit.
/// Checkpoints of the write-ahead log run on a thread of their own. A failed commit marks the store
/// unhealthy until a commit succeeds; meanwhile the writer tries a one-page probe commit every second.
class SqliteStore : public Store {
 public:
  /// Default bound of each connection's page cache.
  static constexpr std::size_t kDefaultCacheBytes = 8 << 20;

  /// Opens (creating when missing) the database at `path`, checks that it can be written and loads the
  /// ranking; check `ok()`. Each of its connections keeps at most about `cacheBytes` of the file's pages.
  /// A write that waits more than `queueSeconds` for the writer (0: no bound) is failed unsent: its
  /// request has been answered already, and it would only lengthen the queue behind a locked file.
  explicit SqliteStore(const std::string& path, std::size_t cacheBytes = kDefaultCacheBytes, double queueSeconds = 0);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  /// True when the database opened, took a write and loaded; otherwise `error()` says why.
  bool ok() const { return db_ != nullptr; }
  /// Why opening failed.
  const std::string& error() const { return error_; }
  /// Seconds spent loading the ranking from the file at start.
  double loadSeconds() const { return loadSeconds_; }

  /// `done` runs on the writer thread after the commit.
  void registerDevice(Registration registration, Stored done) override;
  /// Answers at once when nothing would change; otherwise `done` runs on the writer thread after the commit.
  void submitRecord(Submission submission, Stored done) override;
  void topTen(int mode, std::string deviceId, Listed done) override;
  void entryCounts(Counted done) override;
  /// Reads come from the in-memory ranking.
  bool readsNeverWait() const override { return true; }
  /// False from a failed commit until the next successful one.
  bool healthy() override { return ok() && writable_.load(std::memory_order_relaxed); }

 private:
  // One queued write, owned by the queue and then by the batch that commits it.
  struct Job {
    std::variant<Registration, Submission> write;
    // Runs on the writer thread once the write committed or failed.
    Stored done;
    // When it was queued, for the queue bound.
    double queuedAt = 0;
    // Filled by the writer thread.
    std::optional<RankKey> newKey;
    bool committed = false;
  };
  struct Statements;

  bool open(const std::string& path);
  void checkpointLoop(std::string path);
  bool load(const std::string& path);
  // The PRAGMA that bounds a connection's page cache.
  std::string cachePragma() const;
  // Commits one write of the database's own header; false when the file cannot be written.
  bool probeWrite();
  // Queues the job, or fails it at once when the store is closed or stopping.
  void enqueue(Job job);
  // True when the submission would change nothing stored (answered without a commit).
  bool changesNothing(const Submission& submission) const;
  void writerLoop();
  enum class Outcome { committed, notBegun, rolledBack };
  // Runs a batch in one transaction.
  Outcome commitBatch(std::span<Job> batch);
  // Takes the next batch off the queue (locked by the caller); jobs past `queueSeconds_` go to `expired`.
  std::vector<Job> takeBatch(std::vector<Job>& expired);
  bool execute(Job& job);
  void apply(const Job& job);

  std::size_t cacheBytes_;
  double queueSeconds_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> statements_;
  std::string error_;
  double loadSeconds_ = 0;
  std::uint64_t nextArrival_ = 1;
  std::atomic<bool> writable_{true};

  // Readers share this lock; the writer thread takes it alone to apply committed changes.
  mutable std::shared_mutex rankingMutex_;
  Ranking ranking_;

  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::thread writer_;

  // WAL checkpoints run on a connection and thread of their own, so a commit never waits for one.
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWanted_;
  bool checkpointDue_ = false;
  bool checkpointStop_ = false;
  std::thread checkpointer_;
};

}  // namespace rankd
