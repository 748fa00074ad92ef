#include "server/redis_store.h"

#include <hiredis/hiredis.h>

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "server/log.h"

namespace rankd {

namespace {

// Lua numbers are doubles; string.format('%.0f') keeps every digit of the packed key, where the
// default number-to-string conversion would round it to 14 digits.
// Answers 1 when the entry changed, plus 2 when the nickname did.
constexpr const char* kSubmitScript = R"lua(
local renamed = 0
if redis.call('HGET', KEYS[2], ARGV[1]) ~= ARGV[3] then
  redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
  renamed = 2
end
local record = tonumber(ARGV[2])
local current = redis.call('ZSCORE', KEYS[1], ARGV[1])
if current and math.floor(tonumber(current) / 4294967296) >= record then return renamed end
local arrival = redis.call('INCR', KEYS[3])
if arrival > 4294967295 then return redis.error_reply('arrival counter exhausted') end
redis.call('ZADD', KEYS[1], string.format('%.0f', record * 4294967296 + (4294967295 - arrival)), ARGV[1])
return 1 + renamed
)lua";


// Answers 2 when the nickname changed, else 0.
constexpr const char* kRegisterScript = R"lua(
local renamed = 0
if redis.call('HGET', KEYS[1], ARGV[1]) ~= ARGV[2] then renamed = 2 end
redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
redis.call('HSET', KEYS[3], ARGV[1], ARGV[4])
return renamed
)lua";

// The record held in a packed sort key as Redis prints it (an exact integer below 2^53).
std::optional<std::uint32_t> recordOf(const redisReply* score) {
  if (!score || score->type != REDIS_REPLY_STRING) return std::nullopt;
  std::string text(score->str, score->len);
  char* end = nullptr;
  double packed = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || packed < 0 || packed >= 9007199254740992.0) return std::nullopt;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(packed) >> 32);
}

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One line a second at most while Redis is down, with a count.
ThrottledLog& redisErrors() {
  static ThrottledLog log;
  return log;
}

struct ReplyDeleter {
  void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// Waits until `fd` is ready for `events` (an error or hang-up counts, so the next read or write reports
// it); false when `deadline` passes first.
bool waitReady(int fd, short events, double deadline) {
  for (;;) {
    double left = deadline - secondsNow();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, static_cast<int>(std::ceil(left * 1000)));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;
  }
}

}  // namespace

// A non-blocking connection: hiredis only frames and parses, and every wait is a poll bounded by the
// call's deadline, so no reply, however it trickles, holds a call past it.
class RedisStore::Connection {
 public:
  ~Connection() {
    if (context_) redisFree(context_);
  }

  static std::unique_ptr<Connection> open(const std::string& host, int port, double deadline, std::string& error) {
    auto connection = std::unique_ptr<Connection>(new Connection);
    connection->context_ = redisConnectNonBlock(host.c_str(), port);
    redisContext* c = connection->context_;
    std::string where = host + ":" + std::to_string(port);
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

  // Sends the commands in one write and reads one reply each, all by `deadline`; empty (with `error`)
  // when the connection failed or the time ran out, after which the connection must not be used again.
  std::vector<Reply> call(const std::vector<std::vector<std::string>>& commands, double deadline, std::string& error) {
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
    std::vector<Reply> replies;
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

 private:
  Connection() = default;
  std::vector<Reply> fail(std::string& error) {
    error = context_->errstr;
    return {};
  }
  static std::vector<Reply> timedOut(std::string& error) {
    error = "no whole reply within the timeout";
    return {};
  }

  redisContext* context_ = nullptr;
};

// What a task sees of its caller thread: that thread's connection, bounded by the task's deadline.
class RedisStore::Call {
 public:
  Call(RedisStore& store, std::unique_ptr<Connection>& connection, double deadline)
      : store_(store), connection_(connection), deadline_(deadline) {}

  // The commands' replies in one round trip; empty when there was no answer in time (then the breaker
  // opens) or no call was made (the breaker is open, or the task waited out its time in the queue).
  std::vector<Reply> pipeline(const std::vector<std::vector<std::string>>& commands) {
    if (store_.down_.load(std::memory_order_relaxed) || secondsNow() >= deadline_) return {};
    std::string error;
    if (!connection_) connection_ = Connection::open(store_.host_, store_.port_, deadline_, error);
    std::vector<Reply> replies;
    if (connection_) replies = connection_->call(commands, deadline_, error);
    if (replies.empty()) {
      connection_.reset();
      store_.markDown(error);
    }
    return replies;
  }

  // Runs a script by digest, loading it again when the server's script cache was flushed; null when
  // the call failed or the script answered an error.
  Reply script(const std::string& sha, const char* body, const std::vector<std::string>& keys,
               const std::vector<std::string>& values) {
    std::vector<std::string> args{"EVALSHA", sha, std::to_string(keys.size())};
    args.insert(args.end(), keys.begin(), keys.end());
    args.insert(args.end(), values.begin(), values.end());
    Reply reply = one(args);
    if (reply && reply->type == REDIS_REPLY_ERROR && std::strncmp(reply->str, "NOSCRIPT", 8) == 0) {
      args[0] = "EVAL";
      args[1] = body;
      reply = one(args);
    }
    if (reply && reply->type == REDIS_REPLY_ERROR) {
      redisErrors().report(std::string("rankd: redis: ") + reply->str);
      return nullptr;
    }
    return reply;
  }

 private:
  Reply one(const std::vector<std::string>& args) {
    std::vector<Reply> replies = pipeline({args});
    return replies.empty() ? nullptr : std::move(replies[0]);
  }

  RedisStore& store_;
  std::unique_ptr<Connection>& connection_;
  double deadline_;
};

RedisStore::RedisStore(std::string host, int port, std::string prefix, double topCacheSeconds,
                       double timeoutSeconds, unsigned connections)
    : host_(std::move(host)),
      port_(port),
      prefix_(std::move(prefix)),
      topCacheSeconds_(topCacheSeconds),
      timeoutSeconds_(timeoutSeconds),
      connections_(std::max(1u, connections)) {}

RedisStore::~RedisStore() {
  {
    std::lock_guard lock(probeMutex_);
    probeStop_ = true;
  }
  probeWake_.notify_all();
  if (prober_.joinable()) prober_.join();
  {
    std::lock_guard lock(taskMutex_);
    stopping_ = true;
  }
  taskReady_.notify_all();
  for (std::thread& caller : callers_) caller.join();
}

void RedisStore::markDown(const std::string& why) {
  bool wasDown = down_.exchange(true);
  redisErrors().report("rankd: redis: " + why + (wasDown ? "" : "; answering 503 until a probe succeeds"));
}

void RedisStore::post(std::function<void(Call&)> work, const std::function<void()>& refuse) {
  // With the breaker open, fail at once instead of queueing for a Redis that is down or hung.
  if (down_.load(std::memory_order_relaxed)) {
    refuse();
    return;
  }
  {
    std::lock_guard lock(taskMutex_);
    tasks_.push_back({secondsNow() + timeoutSeconds_, std::move(work)});
  }
  taskReady_.notify_one();
}

void RedisStore::callerLoop() {
  std::unique_ptr<Connection> connection;
  std::uint64_t epoch = epoch_.load();
  std::unique_lock lock(taskMutex_);
  for (;;) {
    taskReady_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    // On stop the tasks left are failed without a call, so every completion still runs.
    if (stopping_) task.deadline = 0;
    lock.unlock();
    if (epoch != epoch_.load()) {
      connection.reset();
      epoch = epoch_.load();
    }
    Call call(*this, connection, task.deadline);
    task.work(call);
    lock.lock();
  }
}

void RedisStore::probeLoop() {
  // The probe keeps a connection of its own, opened again only after it broke.
  std::unique_ptr<Connection> connection;
  std::unique_lock lock(probeMutex_);
  while (!probeStop_) {
    // Four probes a second while the breaker is open, so the service answers again within a
    // quarter of a second (plus one call's time) of Redis answering in time; one a second while up.
    const auto interval = down_.load() ? std::chrono::milliseconds(250) : std::chrono::milliseconds(1000);
    probeWake_.wait_for(lock, interval, [&] { return probeStop_; });
    if (probeStop_) break;
    lock.unlock();
    std::string error;
    double deadline = secondsNow() + timeoutSeconds_;
    if (!connection) connection = Connection::open(host_, port_, deadline, error);
    std::vector<Reply> pong;
    if (connection) pong = connection->call({{"PING"}}, deadline, error);
    bool up = pong.size() == 1 && pong[0]->type == REDIS_REPLY_STATUS;
    if (!up) connection.reset();
    if (up && down_.load()) {
      // The callers' connections may be half-read or point at the Redis that died: they start afresh.
      ++epoch_;
      down_ = false;
      logMessage("rankd: redis answers again");
    } else if (!up) {
      markDown(error.empty() ? "unexpected answer to PING" : error);
    }
    lock.lock();
  }
}

bool RedisStore::connect(std::string& error) {
  std::unique_ptr<Connection> connection = Connection::open(host_, port_, secondsNow() + timeoutSeconds_, error);
  if (!connection) return false;
  for (auto [body, sha] : {std::pair{kSubmitScript, &submitSha_}, std::pair{kRegisterScript, &registerSha_}}) {
    std::vector<Reply> reply = connection->call({{"SCRIPT", "LOAD", body}}, secondsNow() + timeoutSeconds_, error);
    if (reply.empty()) {
      error = "cannot load a script: " + error;
      return false;
    }
    if (reply[0]->type != REDIS_REPLY_STRING) {
      error = std::string("cannot load a script: ") + (reply[0]->str ? reply[0]->str : "unexpected reply");
      return false;
    }
    *sha = std::string(reply[0]->str, reply[0]->len);
  }
  if (!prober_.joinable()) {
    for (unsigned i = 0; i < connections_; ++i) callers_.emplace_back([this] { callerLoop(); });
    prober_ = std::thread([this] { probeLoop(); });
  }
  return true;
}

std::string RedisStore::rankKey(int mode) const { return prefix_ + "rank:" + std::to_string(mode); }

void RedisStore::invalidate(int mode) {
  std::lock_guard lock(cacheMutex_);
  for (int m = 0; m < kModeCount; ++m) {
    if (mode < 0 || m == mode) {
      ++cache_[m].generation;
      cache_[m].valid = false;
    }
  }
}

void RedisStore::registerDevice(Registration registration, Stored done) {
  auto work = [this, registration = std::move(registration), done](Call& call) {
    Reply reply = call.script(registerSha_, kRegisterScript, {prefix_ + "names", prefix_ + "so", prefix_ + "locate"},
                              {registration.deviceId, registration.username, registration.so, registration.locate});
    bool ok = reply && reply->type == REDIS_REPLY_INTEGER;
    if (ok && (reply->integer & 2)) invalidate(-1);
    done(ok);
  };
  post(std::move(work), [&] { done(false); });
}

void RedisStore::submitRecord(Submission submission, Stored done) {
  if (submission.record > kMaxRecord) {
    done(false);
    return;
  }
  auto work = [this, submission = std::move(submission), done](Call& call) {
    Reply reply =
        call.script(submitSha_, kSubmitScript, {rankKey(submission.mode), prefix_ + "names", prefix_ + "seq"},
                    {submission.deviceId, std::to_string(submission.record), submission.user});
    bool ok = reply && reply->type == REDIS_REPLY_INTEGER;
    if (ok && (reply->integer & 2)) {
      invalidate(-1);
    } else if (ok && (reply->integer & 1)) {
      invalidate(submission.mode);
    }
    done(ok);
  };
  post(std::move(work), [&] { done(false); });
}

void RedisStore::topTen(int mode, std::string deviceId, Listed done) {
  post([this, mode, deviceId = std::move(deviceId), done](Call& call) mutable { readTopTen(call, mode, deviceId, done); },
       [&] { done(std::nullopt); });
}

void RedisStore::readTopTen(Call& call, int mode, const std::string& deviceId, Listed& done) {
  const std::string key = rankKey(mode);
  const std::string names = prefix_ + "names";
  TopTen answer;
  std::uint64_t generation = 0;
  bool cached = false;
  {
    std::lock_guard lock(cacheMutex_);
    const TopCache& c = cache_[mode];
    generation = c.generation;
    if (c.valid && secondsNow() - c.fetchedAt < topCacheSeconds_) {
      answer.records = c.records;
      cached = true;
    }
  }
  std::vector<std::vector<std::string>> commands{
      {"ZREVRANK", key, deviceId}, {"ZSCORE", key, deviceId}, {"HGET", names, deviceId}};
  if (!cached) commands.push_back({"ZREVRANGE", key, "0", "9", "WITHSCORES"});
  std::vector<Reply> replies = call.pipeline(commands);
  if (replies.size() != commands.size()) return done(std::nullopt);
  for (const Reply& r : replies) {
    if (r->type == REDIS_REPLY_ERROR) {
      redisErrors().report(std::string("rankd: redis: ") + r->str);
      return done(std::nullopt);
    }
  }
  if (replies[0]->type == REDIS_REPLY_INTEGER) {
    std::optional<std::uint32_t> own = recordOf(replies[1].get());
    if (!own) return done(std::nullopt);
    std::string name = replies[2]->type == REDIS_REPLY_STRING ? std::string(replies[2]->str, replies[2]->len) : "";
    answer.own = ListedEntry{std::move(name), *own};
    answer.position = static_cast<std::uint64_t>(replies[0]->integer);
  }
  if (cached) return done(std::move(answer));

  const redisReply* top = replies[3].get();
  if (top->type != REDIS_REPLY_ARRAY || top->elements % 2 != 0) return done(std::nullopt);
  std::vector<std::string> lookup{"HMGET", names};
  for (std::size_t i = 0; i < top->elements; i += 2) {
    if (top->element[i]->type != REDIS_REPLY_STRING) return done(std::nullopt);
    lookup.emplace_back(top->element[i]->str, top->element[i]->len);
  }
  if (lookup.size() > 2) {
    std::vector<Reply> found = call.pipeline({lookup});
    if (found.size() != 1 || found[0]->type != REDIS_REPLY_ARRAY || found[0]->elements != lookup.size() - 2) {
      return done(std::nullopt);
    }
    for (std::size_t i = 0; i < found[0]->elements; ++i) {
      std::optional<std::uint32_t> record = recordOf(top->element[2 * i + 1]);
      if (!record) return done(std::nullopt);
      const redisReply* name = found[0]->element[i];
      answer.records.push_back(
          {name->type == REDIS_REPLY_STRING ? std::string(name->str, name->len) : std::string(), *record});
    }
  }
  {
    std::lock_guard lock(cacheMutex_);
    TopCache& c = cache_[mode];
    // A write made here while this list was read has already invalidated it; such a list is not kept.
    if (topCacheSeconds_ > 0 && c.generation == generation) {
      c.records = answer.records;
      c.fetchedAt = secondsNow();
      c.valid = true;
    }
  }
  done(std::move(answer));
}

void RedisStore::entryCounts(Counted done) {
  post(
      [this, done](Call& call) {
        std::vector<std::vector<std::string>> commands;
        for (int mode = 0; mode < kModeCount; ++mode) commands.push_back({"ZCARD", rankKey(mode)});
        std::vector<Reply> replies = call.pipeline(commands);
        EntryCounts counts;
        for (std::size_t mode = 0; mode < replies.size(); ++mode) {
          if (replies[mode]->type == REDIS_REPLY_INTEGER) counts[mode] = static_cast<std::uint64_t>(replies[mode]->integer);
        }
        done(counts);
      },
      [&] { done(EntryCounts{}); });
}

}  // namespace rankd
