#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/redis_connection.h"
#include "server/store.h"

namespace rankd {

class SentinelClient;

/// Shared store for several service instances: one Redis sorted set per mode whose member is the
/// device id and whose score packs the record and the arrival into one exact double
/// (record * 2^32 + (2^32 - 1 - arrival), below 2^53 while records stay under 2^21), plus a hash of
/// nicknames. Writes run as server-side scripts, so each is one atomic round trip; a listing reads the
/// asking device's rank, score and name in one pipelined round trip. The ten best of each mode are
/// cached for `topCacheSeconds`: a write through this instance drops the cache at once, so another
/// instance's writes show in its top ten within that time.
///
/// Calls run on a few threads of the store's own, each with one connection, never on the caller's:
/// a slow Redis holds those threads and the requests that wait for them, nothing else. Each call has
/// `timeoutSeconds` from the moment it is asked for to the last byte of its reply, however the bytes
/// trickle; a call that runs out, or fails, opens a circuit breaker: until a probe (four a second while it is open, on a
/// thread of its own, under the same bound) gets an answer again, calls fail at once.
///
/// Given Sentinels (`followSentinels`), the primary is whichever node they name and that says so
/// itself; the store moves to a new one when they announce it, and while the breaker is open each probe
/// asks them again, so an error or a write refused as READONLY leads to the primary of the moment. Given
/// replicas to wait for (`requireReplicas`), a write succeeds only once WAIT says that many replicas
/// hold it within the call's time.
class RedisStore : public Store {
 public:
  /// Largest record the packed sort key holds exactly.
  static constexpr std::uint32_t kMaxRecord = (1u << 21) - 1;

  /// Talks to the Redis at `host`:`port`, keys starting with `prefix`, over `connections` connections;
  /// check `connect()` before use. A `topCacheSeconds` of 0 reads the ten best afresh for every listing.
  RedisStore(std::string host, int port, std::string prefix, double topCacheSeconds = 0.1,
             double timeoutSeconds = 0.25, unsigned connections = 8);
  ~RedisStore() override;

  /// Finds the primary through these Sentinels (and follows it) rather than at the address given above;
  /// call before `connect()`.
  void followSentinels(std::vector<RedisEndpoint> sentinels, std::string masterName);
  /// Listings read from a replica the Sentinels list while it holds everything the primary had at
  /// some moment of the last `maxStaleSeconds`, else from the primary. Four times a second the probe
  /// reads the primary's replication offset and the replica's: while both answer, a replica in step
  /// has reached the offset of the probe before, a quarter of a second old. While the primary is out of
  /// reach (crashed, hung, during a failover) the replica is read until its data is `maxStaleSeconds`
  /// old; no write is acknowledged meanwhile that no replica has. Needs `followSentinels`; call
  /// before `connect()`.
  void readFromReplicas(double maxStaleSeconds);
  /// Writes succeed only once this many replicas have them (0, the default, waits for none); call
  /// before `connect()`.
  void requireReplicas(int replicas) { minReplicas_ = replicas; }

  /// Loads the scripts and starts the callers and the prober; false (with `error`) when Redis does not
  /// answer in time.
  bool connect(std::string& error);

  void registerDevice(Registration registration, Stored done) override;
  void submitRecord(Submission submission, Stored done) override;
  void topTen(int mode, std::string deviceId, Listed done) override;
  void entryCounts(Counted done) override;
  /// Whether the breaker is closed: reads a flag the prober keeps, never waits on Redis.
  bool healthy() override { return !down_.load(std::memory_order_relaxed); }

 private:
  class Call;
  // A listing may go to a replica; a write is refused at once while the replicas are short.
  enum class Work { read, listing, write };
  struct Task {
    double deadline;
    std::function<void(Call&)> work;
    bool onReplica = false;
  };

  // Runs `work` on a caller thread within the timeout, or `refuse` at once here while the node it needs
  // is out of reach.
  void post(std::function<void(Call&)> work, const std::function<void()>& refuse, Work kind);
  void callerLoop();
  std::string rankKey(int mode) const;
  // Drops the cached ten best of `mode`, or of every mode for -1.
  void invalidate(int mode);
  // Opens the breaker after a call failed or ran out of time.
  void markDown(const std::string& why);
  // Once a second: a PING on a connection of its own closes the breaker or opens it. With Sentinels, a
  // ROLE that must say primary, and while the breaker is open the Sentinels are asked where it is.
  void probeLoop();
  // Whether the probe finds the primary answering; `connection` is the probe's own. While the replicas
  // are short, it also asks WAIT whether they have caught up.
  // `offset` gets the primary's replication offset when its ROLE gave one.
  bool probe(std::unique_ptr<RedisConnection>& connection, std::string& error, std::optional<long long>& offset);
  // Chooses a replica when none is, and decides whether listings may read it (see `readFromReplicas`);
  // `primaryOffset` is the primary's offset this round, when it answered.
  void checkReplica(std::unique_ptr<RedisConnection>& connection, std::optional<long long> primaryOffset);
  // The replica chosen, when one is.
  std::optional<RedisEndpoint> replica();
  // The node calls go to now.
  RedisEndpoint primary();
  // Points calls at `node`; the callers drop connections to the former one.
  void movePrimary(const RedisEndpoint& node);
  void readTopTen(Call& call, int mode, const std::string& deviceId, Listed& done);

  struct TopCache {
    std::shared_ptr<const TopRecords> records;
    double fetchedAt = 0;
    bool valid = false;
    // Raised by every invalidation, so a read that overlapped a write does not refill the cache.
    std::uint64_t generation = 0;
  };

  std::mutex primaryMutex_;
  RedisEndpoint primary_;
  std::unique_ptr<SentinelClient> sentinel_;
  int minReplicas_ = 0;
  // Listings from replicas: on when `maxStale_` is set. The replica chosen (guarded by primaryMutex_),
  // whether listings may read it, and the primary's offsets of the last `maxStale_` seconds with when
  // each was read (the prober's own).
  std::optional<double> maxStale_;
  std::optional<RedisEndpoint> replica_;
  std::atomic<bool> replicaUsable_{false};
  std::atomic<std::uint64_t> replicaEpoch_{0};
  std::deque<std::pair<long long, double>> primaryOffsets_;
  std::string prefix_;
  double topCacheSeconds_;
  double timeoutSeconds_;
  unsigned connections_;
  std::string submitSha_;
  std::string registerSha_;
  std::mutex cacheMutex_;
  std::array<TopCache, kModeCount> cache_;

  std::atomic<bool> down_{false};
  // Set when a write's WAIT found fewer replicas than required; until the probe finds them in step,
  // writes are refused at once rather than each holding a connection for WAIT's whole time, which
  // would leave none for the listings the primary can still answer.
  std::atomic<bool> replicasShort_{false};
  // Raised each time Redis comes back, so callers drop connections that may point at the one that died.
  std::atomic<std::uint64_t> epoch_{0};

  std::mutex taskMutex_;
  std::condition_variable taskReady_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> callers_;

  std::mutex probeMutex_;
  std::condition_variable probeWake_;
  bool probeStop_ = false;
  // Set when the primary moved, so the next probe runs at once.
  bool probeNow_ = false;
  std::thread prober_;
};

}  // namespace rankd
