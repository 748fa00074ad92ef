#include "server/redis_sentinel.h"

#include <sstream>

#include "server/log.h"
#include "server/options.h"

namespace rankd {

namespace {

ThrottledLog& sentinelErrors() {
  static ThrottledLog log;
  return log;
}

// Whether a ROLE reply names a primary (its first element is "master").
bool saysPrimary(const redisReply* role) {
  return role && role->type == REDIS_REPLY_ARRAY && role->elements > 0 && redisText(role->element[0]) == "master";
}

}  // namespace

bool parseEndpointList(const std::string& text, std::vector<RedisEndpoint>& out) {
  out.clear();
  // Every entry counts, an empty one between commas or at either end included.
  for (std::size_t start = 0;;) {
    std::size_t comma = text.find(',', start);
    RedisEndpoint node;
    if (!splitHostPort(text.substr(start, comma - start), node.host, node.port) || node.port == 0) return false;
    out.push_back(std::move(node));
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

SentinelClient::SentinelClient(std::vector<RedisEndpoint> sentinels, std::string masterName, double timeoutSeconds)
    : sentinels_(std::move(sentinels)), masterName_(std::move(masterName)), timeoutSeconds_(timeoutSeconds) {}

SentinelClient::~SentinelClient() { stopWatching(); }

void SentinelClient::stopWatching() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

std::optional<RedisEndpoint> SentinelClient::primary(std::string& error) const {
  std::string failures;
  for (const RedisEndpoint& sentinel : sentinels_) {
    std::string why;
    double deadline = redisClockNow() + timeoutSeconds_;
    auto connection = RedisConnection::open(sentinel, deadline, why);
    std::vector<RedisReply> answer;
    if (connection) answer = connection->call({{"SENTINEL", "get-master-addr-by-name", masterName_}}, deadline, why);
    if (answer.size() == 1) {
      const redisReply* a = answer[0].get();
      if (a->type == REDIS_REPLY_ARRAY && a->elements == 2) {
        RedisEndpoint node{redisText(a->element[0]), std::atoi(redisText(a->element[1]).c_str())};
        // A Sentinel that has not heard of a failover yet, or one cut off from the others, may name a
        // node that is a replica now: the node's own word decides.
        double nodeDeadline = redisClockNow() + timeoutSeconds_;
        auto check = RedisConnection::open(node, nodeDeadline, why);
        std::vector<RedisReply> role;
        if (check) role = check->call({{"ROLE"}}, nodeDeadline, why);
        if (role.size() == 1 && saysPrimary(role[0].get())) return node;
        if (why.empty()) why = node.text() + " is not a primary";
      } else {
        why = a->type == REDIS_REPLY_ERROR ? redisText(a) : "does not know " + masterName_;
      }
    }
    failures += (failures.empty() ? "" : "; ") + std::string("sentinel ") + sentinel.text() + ": " + why;
  }
  error = "no primary for " + masterName_ + " (" + failures + ")";
  return std::nullopt;
}

std::vector<RedisEndpoint> SentinelClient::replicas(std::string& error) const {
  for (const RedisEndpoint& sentinel : sentinels_) {
    double deadline = redisClockNow() + timeoutSeconds_;
    auto connection = RedisConnection::open(sentinel, deadline, error);
    std::vector<RedisReply> answer;
    if (connection) answer = connection->call({{"SENTINEL", "replicas", masterName_}}, deadline, error);
    if (answer.size() != 1 || answer[0]->type != REDIS_REPLY_ARRAY) continue;
    std::vector<RedisEndpoint> up;
    for (std::size_t i = 0; i < answer[0]->elements; ++i) {
      // Each replica is a flat list of field names and values.
      const redisReply* fields = answer[0]->element[i];
      if (fields->type != REDIS_REPLY_ARRAY) continue;
      RedisEndpoint node;
      std::string flags;
      for (std::size_t f = 0; f + 1 < fields->elements; f += 2) {
        std::string name = redisText(fields->element[f]);
        std::string value = redisText(fields->element[f + 1]);
        if (name == "ip") node.host = value;
        if (name == "port") node.port = std::atoi(value.c_str());
        if (name == "flags") flags = value;
      }
      if (flags == "slave" && node.port > 0) up.push_back(node);
    }
    return up;
  }
  return {};
}

std::optional<RedisEndpoint> SentinelClient::movedTo(const std::string& message) const {
  std::istringstream fields(message);
  std::string name, oldHost, oldPort, newHost;
  int newPort = 0;
  if (!(fields >> name >> oldHost >> oldPort >> newHost >> newPort) || name != masterName_) return std::nullopt;
  return RedisEndpoint{newHost, newPort};
}

void SentinelClient::watch(std::function<void(const RedisEndpoint&)> moved) {
  moved_ = std::move(moved);
  watcher_ = std::thread([this] { watchLoop(); });
}

void SentinelClient::watchLoop() {
  auto stopping = [this] {
    std::lock_guard lock(mutex_);
    return stop_;
  };
  for (std::size_t turn = 0; !stopping(); ++turn) {
    const RedisEndpoint& sentinel = sentinels_[turn % sentinels_.size()];
    std::string error;
    double deadline = redisClockNow() + timeoutSeconds_;
    auto connection = RedisConnection::open(sentinel, deadline, error);
    std::vector<RedisReply> subscribed;
    if (connection) subscribed = connection->call({{"SUBSCRIBE", "+switch-master"}}, deadline, error);
    // Messages come until the Sentinel goes; the short wait only lets a stop be seen.
    while (subscribed.size() == 1 && !stopping()) {
      RedisReply message = connection->next(redisClockNow() + 0.25, error);
      if (!message) {
        if (!error.empty()) break;
        continue;
      }
      if (message->type == REDIS_REPLY_ARRAY && message->elements == 3 && redisText(message->element[0]) == "message") {
        if (auto node = movedTo(redisText(message->element[2]))) moved_(*node);
      }
    }
    if (!error.empty()) sentinelErrors().report("rankd: sentinel " + sentinel.text() + ": " + error);
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stop_; });
  }
}

}  // namespace rankd
