#include "server/redis_store.h"

#include <hiredis/hiredis.h>

#include <cstdlib>
#include <cstring>

#include "server/log.h"
#include "server/messages.h"
#include "server/redis_sentinel.h"

namespace rankd {

namespace {

// Lua numbers are doubles; string.format('%.0f') keeps every digit of the packed key, where the
// default number-to-string conversion would round it to 14 digits.
// Answers 1 when the entry changed, plus 2 when the nickname did. With ARGV[4] set, a submission that
// changes nothing still writes the fence KEYS[4], so the WAIT after it covers an earlier attempt of the
// same write that may not have reached the replicas yet.
constexpr const char* kSubmitScript = R"lua(
local renamed = 0
if redis.call('HGET', KEYS[2], ARGV[1]) ~= ARGV[3] then
  redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
  renamed = 2
end
local record = tonumber(ARGV[2])
local current = redis.call('ZSCORE', KEYS[1], ARGV[1])
if current and math.floor(tonumber(current) / 4294967296) >= record then
  if renamed == 0 and ARGV[4] == '1' then redis.call('SET', KEYS[4], ARGV[1]) end
  return renamed
end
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

double secondsNow() { return redisClockNow(); }

// One line a second at most while Redis is down, with a count.
ThrottledLog& redisErrors() {
  static ThrottledLog log;
  return log;
}

using Reply = RedisReply;

}  // namespace

// What a task sees of its caller thread: that thread's connection, bounded by the task's deadline.
class RedisStore::Call {
 public:
  Call(RedisStore& store, std::unique_ptr<RedisConnection>& connection, double deadline, bool onReplica)
      : store_(store), connection_(connection), deadline_(deadline), onReplica_(onReplica) {}

  // The commands' replies in one round trip; empty when there was no answer in time (then the breaker
  // opens) or no call was made (the breaker is open, or the task waited out its time in the queue). On
  // a replica, a failure only stops listings reading it until the probe finds it in step again.
  std::vector<Reply> pipeline(const std::vector<std::vector<std::string>>& commands) {
    if (onReplica_) return onReplica(commands);
    if (store_.down_.load(std::memory_order_relaxed) || secondsNow() >= deadline_) return {};
    std::string error;
    if (!connection_) connection_ = RedisConnection::open(store_.primary(), deadline_, error);
    std::vector<Reply> replies;
    if (connection_) replies = connection_->call(commands, deadline_, error);
    if (replies.empty()) {
      connection_.reset();
      store_.markDown(error);
    }
    return replies;
  }

  // Runs a script by digest, loading it again when the server's script cache was flushed; null when
  // the call failed, the script answered an error, or (when the store waits for replicas) fewer
  // replicas than required confirmed this connection's writes before the deadline. WAIT goes in the
  // same round trip and covers everything the primary had when the script ran, so a script that
  // changed nothing still writes (the submission's fence): WAIT is documented to cover the connection's own
  // writes, and a repeat of a write that reached only the primary must wait on that first attempt.
  Reply script(const std::string& sha, const char* body, const std::vector<std::string>& keys,
               const std::vector<std::string>& values) {
    std::vector<std::string> args{"EVALSHA", sha, std::to_string(keys.size())};
    args.insert(args.end(), keys.begin(), keys.end());
    args.insert(args.end(), values.begin(), values.end());
    std::vector<Reply> replies = runScript(args);
    if (!replies.empty() && replies[0]->type == REDIS_REPLY_ERROR && std::strncmp(replies[0]->str, "NOSCRIPT", 8) == 0) {
      args[0] = "EVAL";
      args[1] = body;
      replies = runScript(args);
    }
    if (replies.empty()) return nullptr;
    Reply& reply = replies[0];
    if (reply->type == REDIS_REPLY_ERROR) {
      redisErrors().report(std::string("rankd: redis: ") + reply->str);
      // Written to a node that is no longer the primary: the breaker opens and the probe finds the one
      // that is.
      if (std::strncmp(reply->str, "READONLY", 8) == 0) store_.markDown("the node is a replica now");
      return nullptr;
    }
    if (replies.size() == 2) {
      const redisReply* confirmed = replies[1].get();
      long long count = confirmed->type == REDIS_REPLY_INTEGER ? confirmed->integer : 0;
      if (count < store_.minReplicas_) {
        bool wasShort = store_.replicasShort_.exchange(true);
        redisErrors().report("rankd: redis: a write reached " + std::to_string(count) + " of " +
                             std::to_string(store_.minReplicas_) + " replicas in time" +
                             (wasShort ? "" : "; writes answer 503 until the replicas are in step"));
        return nullptr;
      }
    }
    return std::move(reply);
  }

 private:
  std::vector<Reply> onReplica(const std::vector<std::vector<std::string>>& commands) {
    if (!store_.replicaUsable_.load(std::memory_order_relaxed) || secondsNow() >= deadline_) return {};
    std::optional<RedisEndpoint> node = store_.replica();
    if (!node) return {};
    std::string error;
    if (!connection_) connection_ = RedisConnection::open(*node, deadline_, error);
    std::vector<Reply> replies;
    if (connection_) replies = connection_->call(commands, deadline_, error);
    if (replies.empty()) {
      connection_.reset();
      if (store_.replicaUsable_.exchange(false)) {
        redisErrors().report("rankd: redis: replica " + node->text() + ": " + error + "; listings read the primary");
      }
    }
    return replies;
  }

  // The script's reply, then WAIT's when the store waits for replicas. WAIT is given what is left of
  // the call's time less 110 ms: Redis looks at a blocked command's timeout only when its event loop
  // wakes, at least every 100 ms (hz 10), so its "not enough replicas" can come that much late.
  std::vector<Reply> runScript(const std::vector<std::string>& args) {
    if (store_.minReplicas_ <= 0) return pipeline({args});
    long long waitMs = std::max(1LL, static_cast<long long>((deadline_ - secondsNow()) * 1000) - 110);
    return pipeline({args, {"WAIT", std::to_string(store_.minReplicas_), std::to_string(waitMs)}});
  }

  RedisStore& store_;
  std::unique_ptr<RedisConnection>& connection_;
  double deadline_;
  bool onReplica_;
};

RedisStore::RedisStore(std::string host, int port, std::string prefix, double topCacheSeconds,
                       double timeoutSeconds, unsigned connections)
    : primary_{std::move(host), port},
      prefix_(std::move(prefix)),
      topCacheSeconds_(topCacheSeconds),
      timeoutSeconds_(timeoutSeconds),
      connections_(std::max(1u, connections)) {}

RedisStore::~RedisStore() {
  // The watcher moves the primary and drops cached lists: it stops before anything it touches goes.
  // The client itself stays until the members go, for the prober that asks it until it stops below.
  if (sentinel_) sentinel_->stopWatching();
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

void RedisStore::post(std::function<void(Call&)> work, const std::function<void()>& refuse, Work kind) {
  bool onReplica = kind == Work::listing && replicaUsable_.load(std::memory_order_relaxed);
  // With the breaker open, fail at once instead of queueing for a Redis that is down or hung.
  if (!onReplica && (down_.load(std::memory_order_relaxed) ||
                     (kind == Work::write && replicasShort_.load(std::memory_order_relaxed)))) {
    refuse();
    return;
  }
  {
    std::lock_guard lock(taskMutex_);
    tasks_.push_back({secondsNow() + timeoutSeconds_, std::move(work), onReplica});
  }
  taskReady_.notify_one();
}

void RedisStore::callerLoop() {
  std::unique_ptr<RedisConnection> connection;
  std::unique_ptr<RedisConnection> replicaConnection;
  std::uint64_t epoch = epoch_.load();
  std::uint64_t replicaEpoch = replicaEpoch_.load();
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
    if (replicaEpoch != replicaEpoch_.load()) {
      replicaConnection.reset();
      replicaEpoch = replicaEpoch_.load();
    }
    Call call(*this, task.onReplica ? replicaConnection : connection, task.deadline, task.onReplica);
    task.work(call);
    lock.lock();
  }
}

void RedisStore::probeLoop() {
  // The probe keeps a connection of its own, opened again only after it broke, and one to the replica.
  std::unique_ptr<RedisConnection> connection;
  std::unique_ptr<RedisConnection> replicaConnection;
  std::unique_lock lock(probeMutex_);
  while (!probeStop_) {
    // Four probes a second while the breaker is open, so the service answers again within a
    // quarter of a second (plus one call's time) of Redis answering in time; one a second while up.
    // Listings from a replica need its step checked four times a second too.
    const auto interval = down_.load() || replicasShort_.load() || maxStale_ ? std::chrono::milliseconds(250)
                                                                              : std::chrono::milliseconds(1000);
    probeWake_.wait_for(lock, interval, [&] { return probeStop_ || probeNow_; });
    if (probeStop_) break;
    probeNow_ = false;
    lock.unlock();
    std::string error;
    std::optional<long long> offset;
    bool up = probe(connection, error, offset);
    if (up && down_.load()) {
      // The callers' connections may be half-read or point at the Redis that died: they start afresh.
      ++epoch_;
      down_ = false;
      logMessage("rankd: redis answers again");
    } else if (!up) {
      markDown(error);
    }
    if (maxStale_) checkReplica(replicaConnection, offset);
    lock.lock();
  }
}

bool RedisStore::probe(std::unique_ptr<RedisConnection>& connection, std::string& error,
                       std::optional<long long>& offset) {
  if (sentinel_ && down_.load()) {
    // Whatever broke, the primary may have moved: the Sentinels say where it is now.
    connection.reset();
    std::optional<RedisEndpoint> node = sentinel_->primary(error);
    if (node) movePrimary(*node);
    return node.has_value();
  }
  double deadline = secondsNow() + timeoutSeconds_;
  if (!connection) connection = RedisConnection::open(primary(), deadline, error);
  std::vector<Reply> answer;
  if (connection) answer = connection->call({{sentinel_ ? "ROLE" : "PING"}}, deadline, error);
  bool up = answer.size() == 1 && (sentinel_ ? answer[0]->type == REDIS_REPLY_ARRAY && answer[0]->elements > 0 &&
                                                   redisText(answer[0]->element[0]) == "master"
                                             : answer[0]->type == REDIS_REPLY_STATUS);
  if (!up) {
    connection.reset();
    if (error.empty()) error = sentinel_ ? primary().text() + " is no longer the primary" : "unexpected answer to PING";
    return false;
  }
  // A primary's ROLE is "master", its replication offset, its replicas.
  if (sentinel_ && answer[0]->elements > 1 && answer[0]->element[1]->type == REDIS_REPLY_INTEGER) {
    offset = answer[0]->element[1]->integer;
  }
  if (replicasShort_.load()) {
    // WAIT after the probe's own command: the replicas hold everything the primary had just now. Its
    // 100 ms may come up to 100 ms late (see `runScript`); a failure here leaves the primary up.
    std::string ignored;
    double waitDeadline = secondsNow() + 0.1 + timeoutSeconds_;
    answer = connection->call({{"WAIT", std::to_string(minReplicas_), "100"}}, waitDeadline, ignored);
    if (answer.empty()) {
      connection.reset();
    } else if (answer[0]->type == REDIS_REPLY_INTEGER && answer[0]->integer >= minReplicas_) {
      replicasShort_ = false;
      logMessage("rankd: redis replicas in step again");
    }
  }
  return true;
}

namespace {

// A field of an INFO reply ("name:value" lines after a line break), empty when it is absent.
std::string infoField(const std::string& info, const std::string& name) {
  std::size_t at = info.find("\r\n" + name + ":");
  if (at == std::string::npos) return "";
  at += name.size() + 3;
  return info.substr(at, info.find("\r\n", at) - at);
}

}  // namespace

void RedisStore::checkReplica(std::unique_ptr<RedisConnection>& connection, std::optional<long long> primaryOffset) {
  const double now = secondsNow();
  if (primaryOffset) primaryOffsets_.push_back({*primaryOffset, now});
  while (!primaryOffsets_.empty() && now - primaryOffsets_.front().second > *maxStale_) primaryOffsets_.pop_front();
  std::string error;
  if (!replica()) {
    RedisEndpoint current = primary();
    for (const RedisEndpoint& node : sentinel_->replicas(error)) {
      if (node == current) continue;
      std::lock_guard lock(primaryMutex_);
      replica_ = node;
      break;
    }
    if (!replica()) {
      replicaUsable_ = false;
      return;
    }
    connection.reset();
    ++replicaEpoch_;
  }
  // The watcher may drop the choice meanwhile (the replica promoted): this round uses the one it read.
  std::optional<RedisEndpoint> node = replica();
  if (!node) return;
  double deadline = secondsNow() + timeoutSeconds_;
  if (!connection) connection = RedisConnection::open(*node, deadline, error);
  std::vector<Reply> answer;
  if (connection) answer = connection->call({{"INFO", "replication"}}, deadline, error);
  // INFO keeps a replica's offset while its link is down (ROLE then says -1). A replica just promoted
  // (before the Sentinels announce it) holds at least what it held as a replica, and is read as one.
  std::string info = answer.size() == 1 ? "\r\n" + redisText(answer[0].get()) : "";
  std::string role = infoField(info, "role");
  std::string held = infoField(info, role == "master" ? "master_repl_offset" : "slave_repl_offset");
  bool isReplica = (role == "slave" || role == "master") && !held.empty();
  bool fresh = false;
  if (isReplica) {
    // Fresh while it holds what the primary had at some moment of the last `maxStale_` seconds.
    long long offsetHeld = std::atoll(held.c_str());
    for (const auto& [offset, at] : primaryOffsets_) fresh = fresh || offsetHeld >= offset;
  } else if (answer.empty()) {
    // No answer in time: not read this round, asked again at the next.
    connection.reset();
  } else {
    // Neither a replica nor a primary now: another replica is chosen next time.
    connection.reset();
    std::lock_guard lock(primaryMutex_);
    if (replica_ == node) replica_.reset();
  }
  if (fresh != replicaUsable_.exchange(fresh)) {
    logMessage(std::string("rankd: redis: listings read ") +
               (fresh ? "the replica " + node->text() : std::string("the primary")));
  }
}

std::optional<RedisEndpoint> RedisStore::replica() {
  std::lock_guard lock(primaryMutex_);
  return replica_;
}

void RedisStore::readFromReplicas(double maxStaleSeconds) { maxStale_ = maxStaleSeconds; }

RedisEndpoint RedisStore::primary() {
  std::lock_guard lock(primaryMutex_);
  return primary_;
}

void RedisStore::movePrimary(const RedisEndpoint& node) {
  {
    std::lock_guard lock(primaryMutex_);
    if (primary_ == node) return;
    primary_ = node;
    // The replica read from may be the node promoted.
    if (replica_ == node) {
      replica_.reset();
      replicaUsable_ = false;
    }
  }
  ++epoch_;
  // Another node's data: the ten best read from the former one are read again.
  invalidate(-1);
  // The breaker may be open on the former primary: the probe looks at the new one now, not at its turn.
  {
    std::lock_guard lock(probeMutex_);
    probeNow_ = true;
  }
  probeWake_.notify_all();
  logMessage("rankd: redis primary is now " + node.text());
}

void RedisStore::followSentinels(std::vector<RedisEndpoint> sentinels, std::string masterName) {
  sentinel_ = std::make_unique<SentinelClient>(std::move(sentinels), std::move(masterName), timeoutSeconds_);
}

bool RedisStore::connect(std::string& error) {
  if (sentinel_) {
    std::optional<RedisEndpoint> node = sentinel_->primary(error);
    if (!node) return false;
    movePrimary(*node);
  }
  std::unique_ptr<RedisConnection> connection =
      RedisConnection::open(primary(), secondsNow() + timeoutSeconds_, error);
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
    if (sentinel_) sentinel_->watch([this](const RedisEndpoint& node) { movePrimary(node); });
  }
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

void RedisStore::registerDevice(Registration registration, Stored done) {
  auto work = [this, registration = std::move(registration), done](Call& call) {
    Reply reply = call.script(registerSha_, kRegisterScript, {prefix_ + "names", prefix_ + "so", prefix_ + "locate"},
                              {registration.deviceId, registration.username, registration.so, registration.locate});
    bool ok = reply && reply->type == REDIS_REPLY_INTEGER;
    if (ok && (reply->integer & 2)) invalidate(-1);
    done(ok);
  };
  post(std::move(work), [&] { done(false); }, Work::write);
}

void RedisStore::submitRecord(Submission submission, Stored done) {
  if (submission.record > kMaxRecord) {
    done(false);
    return;
  }
  auto work = [this, submission = std::move(submission), done](Call& call) {
    Reply reply =
        call.script(submitSha_, kSubmitScript,
                    {rankKey(submission.mode), prefix_ + "names", prefix_ + "seq", prefix_ + "fence"},
                    {submission.deviceId, std::to_string(submission.record), submission.user,
                     minReplicas_ > 0 ? "1" : "0"});
    bool ok = reply && reply->type == REDIS_REPLY_INTEGER;
    if (ok && (reply->integer & 2)) {
      invalidate(-1);
    } else if (ok && (reply->integer & 1)) {
      invalidate(submission.mode);
    }
    done(ok);
  };
  post(std::move(work), [&] { done(false); }, Work::write);
}

void RedisStore::topTen(int mode, std::string deviceId, Listed done) {
  post([this, mode, deviceId = std::move(deviceId), done](Call& call) mutable { readTopTen(call, mode, deviceId, done); },
       [&] { done(std::nullopt); }, Work::listing);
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
  std::vector<ListedEntry> entries;
  if (lookup.size() > 2) {
    std::vector<Reply> found = call.pipeline({lookup});
    if (found.size() != 1 || found[0]->type != REDIS_REPLY_ARRAY || found[0]->elements != lookup.size() - 2) {
      return done(std::nullopt);
    }
    for (std::size_t i = 0; i < found[0]->elements; ++i) {
      std::optional<std::uint32_t> record = recordOf(top->element[2 * i + 1]);
      if (!record) return done(std::nullopt);
      const redisReply* name = found[0]->element[i];
      entries.push_back(
          {name->type == REDIS_REPLY_STRING ? std::string(name->str, name->len) : std::string(), *record});
    }
  }
  answer.records = makeTopRecords(std::move(entries));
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
      [&] { done(EntryCounts{}); }, Work::read);
}

}  // namespace rankd
