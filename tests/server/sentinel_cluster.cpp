#include "sentinel_cluster.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include <hiredis/hiredis.h>

namespace rankd::test {

namespace {

using Clock = std::chrono::steady_clock;

std::string replyText(const redisReply* reply) {
  if (!reply) return "";
  switch (reply->type) {
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
    case REDIS_REPLY_ERROR:
      return std::string(reply->str, reply->len);
    case REDIS_REPLY_INTEGER:
      return std::to_string(reply->integer);
    case REDIS_REPLY_ARRAY: {
      std::string joined;
      for (std::size_t i = 0; i < reply->elements; ++i) joined += (i ? " " : "") + replyText(reply->element[i]);
      return joined;
    }
    default:
      return "";
  }
}

// Polls `condition` every 20 ms for up to `seconds`.
template <typename Condition>
bool waitUntil(double seconds, Condition condition) {
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

}  // namespace

std::string redisCommand(std::uint16_t port, const std::vector<std::string>& args, double timeoutSeconds) {
  timeval timeout{static_cast<time_t>(timeoutSeconds), static_cast<suseconds_t>((timeoutSeconds - static_cast<long>(timeoutSeconds)) * 1e6)};
  redisContext* c = redisConnectWithTimeout("127.0.0.1", port, timeout);
  std::string text;
  if (c && !c->err) {
    redisSetTimeout(c, timeout);
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& arg : args) {
      argv.push_back(arg.data());
      lengths.push_back(arg.size());
    }
    auto* reply = static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    text = replyText(reply);
    if (reply) freeReplyObject(reply);
  }
  if (c) redisFree(c);
  return text;
}

RedisProcess::RedisProcess(std::string name, std::vector<std::string> args, bool sentinel)
    : name_(std::move(name)), args_(std::move(args)), sentinel_(sentinel), port_(freePort()) {}

RedisProcess::~RedisProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGCONT);
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool RedisProcess::start(const std::vector<std::string>& extra) {
  std::vector<std::string> args{"redis-server"};
  if (sentinel_) {
    // A Sentinel rewrites its configuration file as it learns, so it must have one of its own.
    std::string config = dir_.path() + "/sentinel.conf";
    std::ofstream file(config);
    for (const std::string& line : args_) file << line << "\n";
    file.close();
    args.push_back(config);
    args.push_back("--sentinel");
  }
  args.insert(args.end(), {"--port", std::to_string(port_), "--bind", "127.0.0.1", "--dir", dir_.path(),
                           "--loglevel", "warning", "--logfile", dir_.path() + "/log"});
  if (!sentinel_) args.insert(args.end(), args_.begin(), args_.end());
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The child would write out whatever the parent has buffered when it reopens standard output.
  std::fflush(stdout);
  pid_ = fork();
  if (pid_ == 0) {
    // A test that dies leaves no server behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::freopen("/dev/null", "w", stdout);
    execvp("redis-server", argv.data());
    _exit(127);
  }
  return waitUntil(5, [&] { return redisCommand(port_, {"PING"}, 0.2) == "PONG"; });
}

void RedisProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void RedisProcess::pause() { ::kill(pid_, SIGSTOP); }

void RedisProcess::resume() { ::kill(pid_, SIGCONT); }

SentinelCluster::SentinelCluster(int replicas) {
  if (std::system("command -v redis-server >/dev/null 2>&1") != 0) return;
  // No persistence (the tests restart a node only once the Sentinels have moved the primary away from
  // it), and a replica's full sync starts at once instead of after the default five seconds.
  const std::vector<std::string> nodeArgs{"--save", "", "--appendonly", "no", "--repl-diskless-sync-delay", "0",
                                          "--repl-ping-replica-period", "1"};
  for (int i = 0; i <= replicas; ++i) nodes_.push_back(std::make_unique<RedisProcess>("node" + std::to_string(i), nodeArgs));
  if (!nodes_[0]->start()) return;
  for (int i = 1; i <= replicas; ++i) {
    if (!nodes_[i]->start({"--replicaof", "127.0.0.1", std::to_string(nodes_[0]->port())})) return;
  }
  for (int i = 1; i <= replicas; ++i) {
    if (!waitForReplicaInStep(i, 5)) return;
  }
  const std::string primaryPort = std::to_string(nodes_[0]->port());
  for (int i = 0; i < 3; ++i) {
    sentinels_.push_back(std::make_unique<RedisProcess>(
        "sentinel" + std::to_string(i),
        std::vector<std::string>{std::string("sentinel monitor ") + kMaster + " 127.0.0.1 " + primaryPort + " 2",
                                 std::string("sentinel down-after-milliseconds ") + kMaster + " 1000",
                                 std::string("sentinel failover-timeout ") + kMaster + " 4000",
                                 std::string("sentinel parallel-syncs ") + kMaster + " 1"},
        true));
    if (!sentinels_.back()->start()) return;
  }
  // A failover needs the Sentinels to know the replicas and each other.
  running_ = waitUntil(10, [&] {
    for (auto& sentinel : sentinels_) {
      std::string known = redisCommand(sentinel->port(), {"SENTINEL", "replicas", kMaster});
      std::string peers = redisCommand(sentinel->port(), {"SENTINEL", "sentinels", kMaster});
      for (std::size_t i = 1; i < nodes_.size(); ++i) {
        if (known.find(std::to_string(nodes_[i]->port())) == std::string::npos) return false;
      }
      int others = 0;
      for (auto& other : sentinels_) {
        if (other != sentinel && peers.find(std::to_string(other->port())) != std::string::npos) ++others;
      }
      if (others < 2) return false;
    }
    return true;
  });
}

std::string SentinelCluster::sentinelList() const {
  std::string list;
  for (const auto& sentinel : sentinels_) list += (list.empty() ? "" : ",") + std::string("127.0.0.1:") + std::to_string(sentinel->port());
  return list;
}

int SentinelCluster::primaryIndex() {
  std::map<int, int> votes;
  for (auto& sentinel : sentinels_) {
    std::string answer = redisCommand(sentinel->port(), {"SENTINEL", "get-master-addr-by-name", kMaster}, 0.3);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      if (answer == "127.0.0.1 " + std::to_string(nodes_[i]->port())) ++votes[static_cast<int>(i)];
    }
  }
  for (auto [index, count] : votes) {
    if (count * 2 > static_cast<int>(sentinels_.size())) return index;
  }
  return -1;
}

bool SentinelCluster::waitForPrimary(int index, double seconds) {
  return waitUntil(seconds, [&] { return primaryIndex() == index; });
}

int SentinelCluster::waitForPrimaryOtherThan(int index, double seconds) {
  int named = -1;
  waitUntil(seconds, [&] {
    named = primaryIndex();
    return named >= 0 && named != index;
  });
  return named >= 0 && named != index ? named : -1;
}

bool SentinelCluster::waitForReplicaInStep(int index, double seconds) {
  return waitUntil(seconds, [&] {
    std::string info = redisCommand(nodes_[index]->port(), {"INFO", "replication"}, 0.3);
    // The primary sends the stream once the replica has acknowledged its first sync.
    return info.find("role:slave") != std::string::npos && info.find("master_link_status:up") != std::string::npos &&
           info.find("slave_repl_offset:0\r") == std::string::npos;
  });
}

bool SentinelCluster::restartAsReplica(int index) {
  int primary = primaryIndex();
  if (primary < 0 || primary == index) return false;
  return nodes_[index]->start({"--replicaof", "127.0.0.1", std::to_string(nodes_[primary]->port())});
}

}  // namespace rankd::test
