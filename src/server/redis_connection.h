#pragma once

#include <hiredis/hiredis.h>

#include <memory>
#include <string>
#include <vector>

namespace rankd {

struct RedisReplyDeleter {
  void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using RedisReply = std::unique_ptr<redisReply, RedisReplyDeleter>;

/// A Redis node's address.
struct RedisEndpoint {
  std::string host;
  int port = 0;
  std::string text() const { return host + ":" + std::to_string(port); }
  bool operator==(const RedisEndpoint&) const = default;
};

/// Seconds on the monotonic clock, the time base of every deadline here.
double redisClockNow();

/// A non-blocking connection: hiredis only frames and parses, and every wait is a poll bounded by the
/// call's deadline, so no reply, however it trickles, holds a call past it.
class RedisConnection {
 public:
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  /// Connects by `deadline`; null (with `error`) when that fails.
  static std::unique_ptr<RedisConnection> open(const RedisEndpoint& node, double deadline, std::string& error);

  /// Sends the commands in one write and reads one reply each, all by `deadline`; empty (with `error`)
  /// when the connection failed or the time ran out, after which the connection must not be used again.
  std::vector<RedisReply> call(const std::vector<std::vector<std::string>>& commands, double deadline,
                               std::string& error);

  /// The next reply the server pushes (a subscription's message), waiting until `deadline`; null with
  /// `error` empty when none came in time (the connection stays usable), null with `error` set when
  /// the connection failed.
  RedisReply next(double deadline, std::string& error);

 private:
  RedisConnection() = default;
  std::vector<RedisReply> fail(std::string& error);

  redisContext* context_ = nullptr;
};

/// The one-line text of a string, status or error reply; empty for any other kind.
std::string redisText(const redisReply* reply);

}  // namespace rankd
