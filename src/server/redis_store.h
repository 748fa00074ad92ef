#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store.h"

struct redisContext;

namespace rankd {

/// Shared store for several service instances: one Redis sorted set per mode whose member is the
/// device id and whose score packs the record and the arrival into one exact double
/// (record * 2^32 + (2^32 - 1 - arrival), below 2^53 while records stay under 2^21), plus a hash of
/// nicknames. Writes and reads run as server-side scripts, so each is one atomic round trip.
/// Connections are pooled, one per concurrent caller.
class RedisStore : public Store {
 public:
  /// Largest record the packed sort key holds exactly.
  static constexpr std::uint32_t kMaxRecord = (1u << 21) - 1;

  /// Talks to the Redis at `host`:`port`, keys starting with `prefix`; check `connect()` before use.
  RedisStore(std::string host, int port, std::string prefix);
  ~RedisStore() override;

  /// Opens one connection and loads the scripts; false (with `error`) when Redis does not answer.
  bool connect(std::string& error);

  bool registerDevice(const Registration& registration) override;
  bool submitRecord(const Submission& submission) override;
  std::optional<TopTen> topTen(int mode, const std::string& deviceId) override;
  std::optional<std::uint64_t> entryCount(int mode) override;
  bool healthy() override;

 private:
  struct Connection;
  class Lease;

  std::unique_ptr<Connection> openConnection(std::string& error);
  std::string rankKey(int mode) const;

  std::string host_;
  int port_;
  std::string prefix_;
  std::string submitSha_;
  std::string topTenSha_;
  std::string registerSha_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace rankd
