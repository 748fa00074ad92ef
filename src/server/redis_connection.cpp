#include "server/redis_connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace rankd {

namespace {

// Waits until `fd` is ready for `events` (an error or hang-up counts, so the next read or write reports
// it); false when `deadline` passes first.
bool waitReady(int fd, short events, double deadline) {
  for (;;) {
    double left = deadline - redisClockNow();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, static_cast<int>(std::ceil(left * 1000)));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;
  }
}

std::vector<RedisReply> timedOut(std::string& error) {
  error = "no whole reply within the timeout";
  return {};
}

}  // namespace

double redisClockNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string redisText(const redisReply* reply) {
  if (!reply) return "";
  if (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS || reply->type == REDIS_REPLY_ERROR) {
    return std::string(reply->str, reply->len);
  }
  return "";
}

RedisConnection::~RedisConnection() {
  if (context_) redisFree(context_);
}

std::unique_ptr<RedisConnection> RedisConnection::open(const RedisEndpoint& node, double deadline,
                                                       std::string& error) {
  auto connection = std::unique_ptr<RedisConnection>(new RedisConnection);
  connection->context_ = redisConnectNonBlock(node.host.c_str(), node.port);
  redisContext* c = connection->context_;
  std::string where = node.text();
  if (!c || c->err) {
    error = "cannot connect to " + where + ": " + (c ? c->errstr : "out of memory");
    return nullptr;
  }
  int failure = 0;
  socklen_t length = sizeof failure;
  if (!waitReady(c->fd, POLLOUT, deadline)) {
    error = "cannot connect to " + where + ": timed out";
    return nullptr;
  }
  if (getsockopt(c->fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0) {
    error = "cannot connect to " + where + ": " + std::strerror(failure ? failure : errno);
    return nullptr;
  }
  return connection;
}

std::vector<RedisReply> RedisConnection::call(const std::vector<std::vector<std::string>>& commands, double deadline,
                                              std::string& error) {
  for (const auto& args : commands) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& arg : args) {
      argv.push_back(arg.data());
      lengths.push_back(arg.size());
    }
    redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data());
  }
  for (int done = 0; !done;) {
    if (redisBufferWrite(context_, &done) != REDIS_OK) return fail(error);
    if (!done && !waitReady(context_->fd, POLLOUT, deadline)) return timedOut(error);
  }
  std::vector<RedisReply> replies;
  while (replies.size() < commands.size()) {
    void* reply = nullptr;
    if (redisGetReplyFromReader(context_, &reply) != REDIS_OK) return fail(error);
    if (reply) {
      replies.emplace_back(static_cast<redisReply*>(reply));
      continue;
    }
    if (!waitReady(context_->fd, POLLIN, deadline)) return timedOut(error);
    if (redisBufferRead(context_) != REDIS_OK) return fail(error);
  }
  return replies;
}

RedisReply RedisConnection::next(double deadline, std::string& error) {
  error.clear();
  for (;;) {
    void* reply = nullptr;
    if (redisGetReplyFromReader(context_, &reply) != REDIS_OK) {
      error = context_->errstr;
      return nullptr;
    }
    if (reply) return RedisReply(static_cast<redisReply*>(reply));
    if (!waitReady(context_->fd, POLLIN, deadline)) return nullptr;
    if (redisBufferRead(context_) != REDIS_OK) {
      error = context_->errstr;
      return nullptr;
    }
  }
}

std::vector<RedisReply> RedisConnection::fail(std::string& error) {
  error = context_->errstr;
  return {};
}

}  // namespace rankd
