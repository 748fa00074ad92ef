#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/redis_connection.h"

namespace rankd {

/// What the Sentinels of one primary say: where it is now, and news of each move. Every call to a
/// Sentinel or a node is bounded by `timeoutSeconds`; none runs on an HTTP worker.
class SentinelClient {
 public:
  SentinelClient(std::vector<RedisEndpoint> sentinels, std::string masterName, double timeoutSeconds);
  /// Stops the watcher.
  ~SentinelClient();
  SentinelClient(const SentinelClient&) = delete;
  SentinelClient& operator=(const SentinelClient&) = delete;

  /// Asks the Sentinels in turn where the primary is and takes the first answer whose node says, by
  /// ROLE, that it is a primary; nullopt (with `error`) when none does.
  std::optional<RedisEndpoint> primary(std::string& error) const;

  /// The replicas a Sentinel lists as up and connected (flags exactly "slave"); empty (with `error`)
  /// when none answers.
  std::vector<RedisEndpoint> replicas(std::string& error) const;

  /// Starts a thread subscribed to `+switch-master` on one Sentinel at a time (the next one after a
  /// failure), calling `moved` with the new primary each time the Sentinels announce one for this name.
  void watch(std::function<void(const RedisEndpoint&)> moved);

  /// Stops the watcher (within a quarter of a second) and waits for it; `moved` is not called after.
  void stopWatching();

  const std::string& masterName() const { return masterName_; }

 private:
  void watchLoop();
  // The new primary in a `+switch-master` message ("name old-ip old-port new-ip new-port") about this
  // name; nullopt for another name or a message that does not parse.
  std::optional<RedisEndpoint> movedTo(const std::string& message) const;

  std::vector<RedisEndpoint> sentinels_;
  std::string masterName_;
  double timeoutSeconds_;
  std::function<void(const RedisEndpoint&)> moved_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread watcher_;
};

/// Parses "host:port,host:port,..." into endpoints; false when any entry does not parse or none is given.
bool parseEndpointList(const std::string& text, std::vector<RedisEndpoint>& out);

}  // namespace rankd
