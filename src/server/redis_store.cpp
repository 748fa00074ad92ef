/*
 * Serves the ranking out of Redis, where the state lives: a sorted set per mode, hashes for
 * nicknames and registration data, and an arrival counter. Each operation borrows a pooled
 * connection through a lease, and writes run as scripts, which Redis executes atomically. A broken
 * connection opens a breaker that makes later leases fail at once, until a background probe gets
 * an answer and closes it. The ten best are cached per mode, and writes made here drop the lists
 * they may have changed. Call connect first: it loads the scripts and starts the probe.
 */
#include "server/redis_store.h"

#include <hiredis/hiredis.h>

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>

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
  // ZSCORE answers nil for a missing member, which is not a string reply and so ends here as
  // nullopt.
  if (!score || score->type != REDIS_REPLY_STRING) return std::nullopt;
  std::string text(score->str, score->len);
  char* end = nullptr;
  double packed = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || packed < 0 || packed >= 9007199254740992.0) return std::nullopt;
  // The record sits above the low 32 bits: record 5 with arrival 1 is stored as 5 * 4294967296 +
  // 4294967294 = 25769803774, and the shift gives back 5.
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

timeval toTimeval(double seconds) {
  auto micros = static_cast<long long>(seconds * 1e6);
  return timeval{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
}

// Freeing a reply also frees its nested elements, so pointers into an array reply must not outlive
// it.
struct ReplyDeleter {
  void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

}  // namespace

struct RedisStore::Connection {
  redisContext* context = nullptr;
  ~Connection() {
    if (context) redisFree(context);
  }
  // Sends one command; a null reply means the connection is broken.
  Reply command(const std::vector<std::string>& args) {
    // Explicit lengths keep the arguments binary-safe: a nickname with spaces or zero bytes
    // arrives whole.
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& arg : args) {
      argv.push_back(arg.data());
      lengths.push_back(arg.size());
    }
    return Reply(static_cast<redisReply*>(
        redisCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
  }
};

// Borrows a pooled connection and gives it back unless it broke.
class RedisStore::Lease {
 public:
  explicit Lease(RedisStore& store) : store_(store) {
    // With the breaker open, fail at once instead of waiting on a Redis that is down or hung.
    if (store_.down_.load(std::memory_order_relaxed)) return;
    {
      std::lock_guard lock(store_.poolMutex_);
      if (!store_.idle_.empty()) {
        connection_ = std::move(store_.idle_.back());
        store_.idle_.pop_back();
      }
    }
    // Connecting happens outside the pool lock, so a slow Redis does not stop other threads from
    // taking or returning connections.
    if (!connection_) {
      std::string error;
      connection_ = store_.openConnection(error);
      if (!connection_) store_.markDown(error);
    }
  }
  ~Lease() {
    // A broken connection may still have replies on the way that the next borrower would take for
    // its own, so it is closed with the lease.
    if (!connection_ || broken_) return;
    std::lock_guard lock(store_.poolMutex_);
    store_.idle_.push_back(std::move(connection_));
  }
  // Sends one command; null when there is no connection or it broke (then it is not pooled again).
  Reply command(const std::vector<std::string>& args) {
    if (!connection_) return nullptr;
    Reply reply = connection_->command(args);
    if (!reply) {
      broken_ = true;
      store_.markDown(connection_->context->errstr);
    }
    return reply;
  }

  // Sends several commands in one round trip; empty when the connection broke.
  std::vector<Reply> pipeline(const std::vector<std::vector<std::string>>& commands) {
    std::vector<Reply> replies;
    if (!connection_) return replies;
    for (const auto& args : commands) {
      std::vector<const char*> argv;
      std::vector<std::size_t> lengths;
      for (const std::string& arg : args) {
        argv.push_back(arg.data());
        lengths.push_back(arg.size());
      }
      // hiredis copies the formatted command into its output buffer, so the pointer arrays may go
      // out of scope before anything is sent.
      redisAppendCommandArgv(connection_->context, static_cast<int>(argv.size()), argv.data(), lengths.data());
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
      void* reply = nullptr;
      // The first call flushes the buffered commands. Replies arrive in the order of sending, so
      // reply i belongs to `commands[i]`.
      if (redisGetReply(connection_->context, &reply) != REDIS_OK) {
        broken_ = true;
        store_.markDown(connection_->context->errstr);
        return {};
      }
      replies.emplace_back(static_cast<redisReply*>(reply));
    }
    return replies;
  }

  // Runs a script by digest, loading it again when the server's script cache was flushed.
  Reply script(const std::string& sha, const char* body, const std::vector<std::string>& keys,
               const std::vector<std::string>& values) {
    std::vector<std::string> args{"EVALSHA", sha, std::to_string(keys.size())};
    args.insert(args.end(), keys.begin(), keys.end());
    args.insert(args.end(), values.begin(), values.end());
    Reply reply = command(args);
    // NOSCRIPT means that nothing ran, so sending again cannot apply a write twice. EVAL also puts
    // the script back into the server's cache, where later EVALSHA calls find it.
    if (reply && reply->type == REDIS_REPLY_ERROR && std::strncmp(reply->str, "NOSCRIPT", 8) == 0) {
      args[0] = "EVAL";
      args[1] = body;
      reply = command(args);
    }
    // An error reply leaves the connection itself usable, so it returns to the pool; the caller
    // just sees null.
    if (reply && reply->type == REDIS_REPLY_ERROR) {
      redisErrors().report(std::string("rankd: redis: ") + reply->str);
      return nullptr;
    }
    return reply;
  }

 private:
  RedisStore& store_;
  std::unique_ptr<Connection> connection_;
  bool broken_ = false;
};

RedisStore::RedisStore(std::string host, int port, std::string prefix, double topCacheSeconds,
                       double timeoutSeconds)
    : host_(std::move(host)),
      port_(port),
      prefix_(std::move(prefix)),
      topCacheSeconds_(topCacheSeconds),
      timeoutSeconds_(timeoutSeconds) {}

RedisStore::~RedisStore() {
  {
    // The flag is set under the mutex so that the prober cannot miss it between testing it and
    // going to sleep.
    std::lock_guard lock(probeMutex_);
    probeStop_ = true;
  }
  probeWake_.notify_all();
  if (prober_.joinable()) prober_.join();
}

void RedisStore::markDown(const std::string& why) {
  bool wasDown = down_.exchange(true);
  redisErrors().report("rankd: redis: " + why + (wasDown ? "" : "; answering 503 until a probe succeeds"));
}

void RedisStore::probeLoop() {
  // The probe keeps a connection of its own, opened again only after it broke.
  std::unique_ptr<Connection> connection;
  std::unique_lock lock(probeMutex_);
  while (!probeStop_) {
    probeWake_.wait_for(lock, std::chrono::seconds(1), [&] { return probeStop_; });
    if (probeStop_) break;
    // Unlocked during network calls, so that the destructor can set the stop flag meanwhile; its
    // join then waits for the probe in progress.
    lock.unlock();
    std::string error;
    if (!connection) connection = openConnection(error);
    Reply pong = connection ? connection->command({"PING"}) : nullptr;
    bool up = pong && pong->type == REDIS_REPLY_STATUS;
    if (!up && connection) {
      error = connection->context->errstr;
      connection.reset();
    }
    if (up && down_.load()) {
      // Pooled connections may be half-read or point at the Redis that died: start afresh.
      {
        std::lock_guard pool(poolMutex_);
        idle_.clear();
      }
      // Lowering the flag before the pool is emptied would let a new lease pick up one of the old
      // connections.
      down_ = false;
      logMessage("rankd: redis answers again");
    } else if (!up) {
      // Reached on each failed probe, so the breaker opens even when no request has run into the
      // outage yet.
      markDown(error);
    }
    lock.lock();
  }
}

std::unique_ptr<RedisStore::Connection> RedisStore::openConnection(std::string& error) {
  timeval timeout = toTimeval(timeoutSeconds_);
  auto connection = std::make_unique<Connection>();
  connection->context = redisConnectWithTimeout(host_.c_str(), port_, timeout);
  if (!connection->context || connection->context->err) {
    error = "cannot connect to " + host_ + ":" + std::to_string(port_) + ": " +
            (connection->context ? connection->context->errstr : "out of memory");
    return nullptr;
  }
  // The timeout given above covers connecting alone; this one bounds each later socket read and
  // write.
  redisSetTimeout(connection->context, timeout);
  return connection;
}

bool RedisStore::connect(std::string& error) {
  std::unique_ptr<Connection> connection = openConnection(error);
  if (!connection) return false;
  for (auto [body, sha] : {std::pair{kSubmitScript, &submitSha_}, std::pair{kRegisterScript, &registerSha_}}) {
    Reply reply = connection->command({"SCRIPT", "LOAD", body});
    if (!reply || reply->type != REDIS_REPLY_STRING) {
      error = std::string("cannot load a script: ") +
              (reply ? (reply->str ? reply->str : "unexpected reply") : connection->context->errstr);
      return false;
    }
    *sha = std::string(reply->str, reply->len);
  }
  {
    std::lock_guard lock(poolMutex_);
    idle_.push_back(std::move(connection));
  }
  // Assigning to a thread object that is still joinable terminates the process, so a repeated
  // connect keeps the first prober.
  if (!prober_.joinable()) prober_ = std::thread([this] { probeLoop(); });
  return true;
}

std::string RedisStore::rankKey(int mode) const { return prefix_ + "rank:" + std::to_string(mode); }

// A negative `mode` drops the lists of all modes. The generation moves even when nothing is
// cached, which tells a topTen still reading from Redis that its list may be outdated.
void RedisStore::invalidate(int mode) {
  std::lock_guard lock(cacheMutex_);
  for (int m = 0; m < kModeCount; ++m) {
    if (mode < 0 || m == mode) {
      ++cache_[m].generation;
      cache_[m].valid = false;
    }
  }
}

bool RedisStore::registerDevice(const Registration& registration) {
  Lease lease(*this);
  Reply reply = lease.script(registerSha_, kRegisterScript, {prefix_ + "names", prefix_ + "so", prefix_ + "locate"},
                             {registration.deviceId, registration.username, registration.so, registration.locate});
  if (!reply || reply->type != REDIS_REPLY_INTEGER) return false;
  // Nicknames are shared by all modes, so a rename can change any of the cached lists.
  if (reply->integer & 2) invalidate(-1);
  return true;
}

bool RedisStore::submitRecord(const Submission& submission) {
  // Packed keys are exact doubles below 2^53 = 2^21 * 2^32, the limit recordOf enforces when
  // reading, so an outsized record must not reach the script.
  if (submission.record > kMaxRecord) return false;
  Lease lease(*this);
  Reply reply = lease.script(submitSha_, kSubmitScript, {rankKey(submission.mode), prefix_ + "names", prefix_ + "seq"},
                             {submission.deviceId, std::to_string(submission.record), submission.user});
  if (!reply || reply->type != REDIS_REPLY_INTEGER) return false;
  // A reply of 0, meaning a record no better than the stored one and the same nickname, still
  // counts as success. A reply of 3, improved and renamed, takes the first branch, which covers
  // this mode too.
  if (reply->integer & 2) {
    invalidate(-1);
  } else if (reply->integer & 1) {
    invalidate(submission.mode);
  }
  return true;
}

// Only the list of the ten best is cached; the device's own place, record and nickname are read on
// each call. A cached list therefore saves the second round trip but does not help while Redis is
// down: the call still returns nullopt.
std::optional<TopTen> RedisStore::topTen(int mode, const std::string& deviceId) {
  const std::string key = rankKey(mode);
  const std::string names = prefix_ + "names";
  TopTen answer;
  std::uint64_t generation = 0;
  bool cached = false;
  {
    std::lock_guard lock(cacheMutex_);
    const TopCache& c = cache_[mode];
    // Noted before anything is read from Redis: if it is 7 here and a write moves it to 8
    // meanwhile, the list is returned but not stored.
    generation = c.generation;
    if (c.valid && secondsNow() - c.fetchedAt < topCacheSeconds_) {
      answer.records = c.records;
      cached = true;
    }
  }
  Lease lease(*this);
  std::vector<std::vector<std::string>> commands{
      {"ZREVRANK", key, deviceId}, {"ZSCORE", key, deviceId}, {"HGET", names, deviceId}};
  if (!cached) commands.push_back({"ZREVRANGE", key, "0", "9", "WITHSCORES"});
  std::vector<Reply> replies = lease.pipeline(commands);
  if (replies.size() != commands.size()) return std::nullopt;
  for (const Reply& r : replies) {
    if (r->type == REDIS_REPLY_ERROR) {
      redisErrors().report(std::string("rankd: redis: ") + r->str);
      return std::nullopt;
    }
  }
  // ZREVRANK answers nil for a device without an entry, and `own` then stays unset. The pipeline
  // is not atomic, so an entry that vanishes between rank and score fails the call rather than
  // giving half an answer.
  if (replies[0]->type == REDIS_REPLY_INTEGER) {
    std::optional<std::uint32_t> own = recordOf(replies[1].get());
    if (!own) return std::nullopt;
    std::string name = replies[2]->type == REDIS_REPLY_STRING ? std::string(replies[2]->str, replies[2]->len) : "";
    answer.own = ListedEntry{std::move(name), *own};
    answer.position = static_cast<std::uint64_t>(replies[0]->integer);
  }
  if (cached) return answer;

  const redisReply* top = replies[3].get();
  if (top->type != REDIS_REPLY_ARRAY || top->elements % 2 != 0) return std::nullopt;
  std::vector<std::string> lookup{"HMGET", names};
  // WITHSCORES alternates members and scores: ten entries make 20 elements, with member i at 2i
  // and its score at 2i + 1.
  for (std::size_t i = 0; i < top->elements; i += 2) {
    if (top->element[i]->type != REDIS_REPLY_STRING) return std::nullopt;
    lookup.emplace_back(top->element[i]->str, top->element[i]->len);
  }
  // Redis rejects HMGET without fields, so an empty mode skips the lookup; its empty list can
  // still be cached.
  if (lookup.size() > 2) {
    std::vector<Reply> found = lease.pipeline({lookup});
    if (found.size() != 1 || found[0]->type != REDIS_REPLY_ARRAY || found[0]->elements != lookup.size() - 2) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < found[0]->elements; ++i) {
      std::optional<std::uint32_t> record = recordOf(top->element[2 * i + 1]);
      if (!record) return std::nullopt;
      const redisReply* name = found[0]->element[i];
      answer.records.push_back(
          {name->type == REDIS_REPLY_STRING ? std::string(name->str, name->len) : std::string(), *record});
    }
  }
  std::lock_guard lock(cacheMutex_);
  TopCache& c = cache_[mode];
  // A write made here while this list was read has already invalidated it; such a list is not kept.
  if (topCacheSeconds_ > 0 && c.generation == generation) {
    c.records = answer.records;
    c.fetchedAt = secondsNow();
    c.valid = true;
  }
  return answer;
}

std::optional<std::uint64_t> RedisStore::entryCount(int mode) {
  Lease lease(*this);
  // ZCARD gives 0 for a key that does not exist, so an empty mode counts as 0 and nullopt is left
  // for a failed call.
  Reply reply = lease.command({"ZCARD", rankKey(mode)});
  if (!reply || reply->type != REDIS_REPLY_INTEGER) return std::nullopt;
  return static_cast<std::uint64_t>(reply->integer);
}

}  // namespace rankd
