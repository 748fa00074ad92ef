#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/store.h"

struct redisContext;

namespace rankd {

/// Shared store for several service instances: one Redis sorted set per mode whose member is the
/// device id and whose score packs the record and the arrival into one exact double
/// (record * 2^32 + (2^32 - 1 - arrival), below 2^53 while records stay under 2^21), plus a hash of
/// nicknames. Writes run as server-side scripts, so each is one atomic round trip; a listing reads the
/// asking device's rank, score and name in one pipelined round trip. The ten best of each mode are
/// cached for `topCacheSeconds`: a write through this instance drops the cache at once, so another
/// instance's writes show in its top ten within that time. Connections are pooled, one per caller.
/// Every call waits at most `timeoutSeconds`. A call that fails or times out opens a circuit breaker:
/// until a probe (one a second, on a thread of its own) gets an answer again, calls fail at once.
class RedisStore : public Store {
 public:
  /// Largest record the packed sort key holds exactly.
  static constexpr std::uint32_t kMaxRecord = (1u << 21) - 1;

  /// Talks to the Redis at `host`:`port`, keys starting with `prefix`; check `connect()` before use.
  /// A `topCacheSeconds` of 0 reads the ten best afresh for every listing.
  RedisStore(std::string host, int port, std::string prefix, double topCacheSeconds = 0.1,
             double timeoutSeconds = 0.25);
  ~RedisStore() override;

  /// Opens one connection, loads the scripts and starts the prober; false (with `error`) when Redis
  /// does not answer.
  bool connect(std::string& error);

  bool registerDevice(const Registration& registration) override;
  bool submitRecord(const Submission& submission) override;
  std::optional<TopTen> topTen(int mode, const std::string& deviceId) override;
  std::optional<std::uint64_t> entryCount(int mode) override;
  /// Whether the breaker is closed: reads a flag the prober keeps, never waits on Redis.
  bool healthy() override { return !down_.load(std::memory_order_relaxed); }

 private:
  struct Connection;
  class Lease;

  std::unique_ptr<Connection> openConnection(std::string& error);
  std::string rankKey(int mode) const;
  // Drops the cached ten best of `mode`, or of every mode for -1.
  void invalidate(int mode);
  // Opens the breaker after a call failed at the connection level.
  void markDown(const std::string& why);
  // Once a second: a PING on a fresh connection closes the breaker or opens it.
  void probeLoop();

  struct TopCache {
    std::vector<ListedEntry> records;
    double fetchedAt = 0;
    bool valid = false;
    // Raised by every invalidation, so a read that overlapped a write does not refill the cache.
    std::uint64_t generation = 0;
  };

  std::string host_;
  int port_;
  std::string prefix_;
  double topCacheSeconds_;
  std::string submitSha_;
  std::string registerSha_;
  std::mutex cacheMutex_;
  std::array<TopCache, kModeCount> cache_;
  double timeoutSeconds_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::atomic<bool> down_{false};
  std::mutex probeMutex_;
  std::condition_variable probeWake_;
  bool probeStop_ = false;
  std::thread prober_;
};

}  // namespace rankd
