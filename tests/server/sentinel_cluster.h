#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace rankd::test {

/// A redis-server process of the test's own, in Sentinel mode or not, on a loopback port that stays its
/// own across a kill and a start again.
class RedisProcess {
 public:
  /// `args` follow the port and the directory; nothing runs until `start()`.
  RedisProcess(std::string name, std::vector<std::string> args, bool sentinel = false);
  ~RedisProcess();
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  /// Starts it (with `extra` arguments this time) and waits until it answers PING; false if it does not.
  bool start(const std::vector<std::string>& extra = {});
  /// SIGKILL, as a crashed host; reaped.
  void kill();
  /// SIGSTOP: connections stay open and nothing answers, as on a hung host.
  void pause();
  void resume();
  std::uint16_t port() const { return port_; }
  const std::string& name() const { return name_; }
  const std::string& dir() const { return dir_.path(); }

 private:
  std::string name_;
  std::vector<std::string> args_;
  bool sentinel_;
  std::uint16_t port_;
  pid_t pid_ = -1;
  TempDir dir_;
};

/// One primary (node 0) and `replicas` replicas (nodes 1 on) watched by three Sentinels (quorum 2, a
/// node is down after 1000 ms without an answer) under the name `kMaster`.
class SentinelCluster {
 public:
  static constexpr const char* kMaster = "quobs";
  /// Starts the nodes and the Sentinels and waits until the Sentinels know the replicas; check `running()`.
  explicit SentinelCluster(int replicas = 1);
  bool running() const { return running_; }
  RedisProcess& node(int index) { return *nodes_[index]; }
  /// "127.0.0.1:port,..." of the Sentinels, for --redis-sentinel.
  std::string sentinelList() const;
  /// The node the Sentinels (a majority of them) name as primary now; -1 when they do not agree.
  int primaryIndex();
  /// Waits up to `seconds` until a majority names node `index`; false when it does not happen.
  bool waitForPrimary(int index, double seconds);
  /// Waits up to `seconds` until a majority names a node other than `index`; that node, or -1.
  int waitForPrimaryOtherThan(int index, double seconds);
  /// Waits up to `seconds` until node `index` is a replica whose link to the primary is up.
  bool waitForReplicaInStep(int index, double seconds);
  /// Starts node `index` again after a kill, as a replica of the primary the Sentinels name.
  bool restartAsReplica(int index);

 private:
  std::vector<std::unique_ptr<RedisProcess>> nodes_;
  std::vector<std::unique_ptr<RedisProcess>> sentinels_;
  bool running_ = false;
};

/// One command's answer from a Redis at 127.0.0.1:`port`, as text ("" when it did not answer); an
/// array's elements are joined by spaces.
std::string redisCommand(std::uint16_t port, const std::vector<std::string>& args, double timeoutSeconds = 1);

}  // namespace rankd::test
