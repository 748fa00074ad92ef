#include "server/redis_store.h"

#include <hiredis/hiredis.h>

#include <cstdio>
#include <cstring>
#include <sys/time.h>

namespace rankd {

namespace {

// Lua numbers are doubles; string.format('%.0f') keeps every digit of the packed key, where the
// default number-to-string conversion would round it to 14 digits.
constexpr const char* kSubmitScript = R"lua(
redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
local record = tonumber(ARGV[2])
local current = redis.call('ZSCORE', KEYS[1], ARGV[1])
if current and math.floor(tonumber(current) / 4294967296) >= record then return 0 end
local arrival = redis.call('INCR', KEYS[3])
if arrival > 4294967295 then return redis.error_reply('arrival counter exhausted') end
redis.call('ZADD', KEYS[1], string.format('%.0f', record * 4294967296 + (4294967295 - arrival)), ARGV[1])
return 1
)lua";

constexpr const char* kTopTenScript = R"lua(
local top = redis.call('ZREVRANGE', KEYS[1], 0, 9, 'WITHSCORES')
local records = {}
for i = 1, #top, 2 do
  records[#records + 1] = redis.call('HGET', KEYS[2], top[i]) or ''
  records[#records + 1] = math.floor(tonumber(top[i + 1]) / 4294967296)
end
local own = {}
local rank = redis.call('ZREVRANK', KEYS[1], ARGV[1])
if rank then
  own[1] = redis.call('HGET', KEYS[2], ARGV[1]) or ''
  own[2] = math.floor(tonumber(redis.call('ZSCORE', KEYS[1], ARGV[1])) / 4294967296)
  own[3] = rank
end
return {records, own}
)lua";

constexpr const char* kRegisterScript = R"lua(
redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
redis.call('HSET', KEYS[3], ARGV[1], ARGV[4])
return 1
)lua";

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
    {
      std::lock_guard lock(store_.poolMutex_);
      if (!store_.idle_.empty()) {
        connection_ = std::move(store_.idle_.back());
        store_.idle_.pop_back();
      }
    }
    if (!connection_) {
      std::string error;
      connection_ = store_.openConnection(error);
      if (!connection_) std::fprintf(stderr, "rankd: redis: %s\n", error.c_str());
    }
  }
  ~Lease() {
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
      std::fprintf(stderr, "rankd: redis: %s\n", connection_->context->errstr);
    }
    return reply;
  }

  // Runs a script by digest, loading it again when the server's script cache was flushed.
  Reply script(const std::string& sha, const char* body, const std::vector<std::string>& keys,
               const std::vector<std::string>& values) {
    std::vector<std::string> args{"EVALSHA", sha, std::to_string(keys.size())};
    args.insert(args.end(), keys.begin(), keys.end());
    args.insert(args.end(), values.begin(), values.end());
    Reply reply = command(args);
    if (reply && reply->type == REDIS_REPLY_ERROR && std::strncmp(reply->str, "NOSCRIPT", 8) == 0) {
      args[0] = "EVAL";
      args[1] = body;
      reply = command(args);
    }
    if (reply && reply->type == REDIS_REPLY_ERROR) {
      std::fprintf(stderr, "rankd: redis: %s\n", reply->str);
      return nullptr;
    }
    return reply;
  }

 private:
  RedisStore& store_;
  std::unique_ptr<Connection> connection_;
  bool broken_ = false;
};

RedisStore::RedisStore(std::string host, int port, std::string prefix)
    : host_(std::move(host)), port_(port), prefix_(std::move(prefix)) {}

RedisStore::~RedisStore() = default;

std::unique_ptr<RedisStore::Connection> RedisStore::openConnection(std::string& error) {
  timeval timeout{2, 0};
  auto connection = std::make_unique<Connection>();
  connection->context = redisConnectWithTimeout(host_.c_str(), port_, timeout);
  if (!connection->context || connection->context->err) {
    error = "cannot connect to " + host_ + ":" + std::to_string(port_) + ": " +
            (connection->context ? connection->context->errstr : "out of memory");
    return nullptr;
  }
  redisSetTimeout(connection->context, timeout);
  return connection;
}

bool RedisStore::connect(std::string& error) {
  std::unique_ptr<Connection> connection = openConnection(error);
  if (!connection) return false;
  for (auto [body, sha] : {std::pair{kSubmitScript, &submitSha_}, std::pair{kTopTenScript, &topTenSha_},
                           std::pair{kRegisterScript, &registerSha_}}) {
    Reply reply = connection->command({"SCRIPT", "LOAD", body});
    if (!reply || reply->type != REDIS_REPLY_STRING) {
      error = std::string("cannot load a script: ") +
              (reply ? (reply->str ? reply->str : "unexpected reply") : connection->context->errstr);
      return false;
    }
    *sha = std::string(reply->str, reply->len);
  }
  std::lock_guard lock(poolMutex_);
  idle_.push_back(std::move(connection));
  return true;
}

std::string RedisStore::rankKey(int mode) const { return prefix_ + "rank:" + std::to_string(mode); }

bool RedisStore::registerDevice(const Registration& registration) {
  Lease lease(*this);
  Reply reply = lease.script(registerSha_, kRegisterScript, {prefix_ + "names", prefix_ + "so", prefix_ + "locate"},
                             {registration.deviceId, registration.username, registration.so, registration.locate});
  return reply && reply->type == REDIS_REPLY_INTEGER;
}

bool RedisStore::submitRecord(const Submission& submission) {
  if (submission.record > kMaxRecord) return false;
  Lease lease(*this);
  Reply reply = lease.script(submitSha_, kSubmitScript, {rankKey(submission.mode), prefix_ + "names", prefix_ + "seq"},
                             {submission.deviceId, std::to_string(submission.record), submission.user});
  return reply && reply->type == REDIS_REPLY_INTEGER;
}

std::optional<TopTen> RedisStore::topTen(int mode, const std::string& deviceId) {
  Lease lease(*this);
  Reply reply = lease.script(topTenSha_, kTopTenScript, {rankKey(mode), prefix_ + "names"}, {deviceId});
  if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 2) return std::nullopt;
  const redisReply* records = reply->element[0];
  const redisReply* own = reply->element[1];
  if (records->type != REDIS_REPLY_ARRAY || own->type != REDIS_REPLY_ARRAY) return std::nullopt;
  auto isName = [](const redisReply* r) { return r->type == REDIS_REPLY_STRING; };
  auto isNumber = [](const redisReply* r) { return r->type == REDIS_REPLY_INTEGER && r->integer >= 0; };
  TopTen answer;
  for (std::size_t i = 0; i + 1 < records->elements; i += 2) {
    if (!isName(records->element[i]) || !isNumber(records->element[i + 1])) return std::nullopt;
    answer.records.push_back({std::string(records->element[i]->str, records->element[i]->len),
                              static_cast<std::uint32_t>(records->element[i + 1]->integer)});
  }
  if (own->elements == 3) {
    if (!isName(own->element[0]) || !isNumber(own->element[1]) || !isNumber(own->element[2])) return std::nullopt;
    answer.own = ListedEntry{std::string(own->element[0]->str, own->element[0]->len),
                             static_cast<std::uint32_t>(own->element[1]->integer)};
    answer.position = static_cast<std::uint64_t>(own->element[2]->integer);
  }
  return answer;
}

std::optional<std::uint64_t> RedisStore::entryCount(int mode) {
  Lease lease(*this);
  Reply reply = lease.command({"ZCARD", rankKey(mode)});
  if (!reply || reply->type != REDIS_REPLY_INTEGER) return std::nullopt;
  return static_cast<std::uint64_t>(reply->integer);
}

bool RedisStore::healthy() {
  Lease lease(*this);
  Reply reply = lease.command({"PING"});
  return reply && reply->type == REDIS_REPLY_STATUS;
}

}  // namespace rankd
