#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/http_server.h"
#include "server/metrics.h"
#include "server/rate_limiter.h"
#include "server/service.h"
#include "server/store.h"

namespace rankd::test {

/// One HTTP answer: status and body.
struct Reply {
  int status = 0;
  std::string body;
  /// The body parsed as JSON (discarded value when it is not JSON).
  nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

/// A connected socket to 127.0.0.1:`port` from loopback address `source` (any 127.x.y.z); -1 on failure.
int connectLoopback(std::uint16_t port, const std::string& source = "127.0.0.1");
/// Sends raw bytes to 127.0.0.1:`port` from `source` and reads until the server closes; the whole answer.
std::string rawExchange(std::uint16_t port, const std::string& bytes, const std::string& source = "127.0.0.1");
/// Splits an answer's text into status and body (status 0 when it is not HTTP).
Reply parseReply(const std::string& answer);
/// One request on a fresh connection from `source`; status 0 when the connection failed.
Reply request(std::uint16_t port, const std::string& method, const std::string& path, const std::string& body = "",
              const std::string& contentType = " application/json", const std::string& source = "127.0.0.1");

/// The whole of a file; empty when it cannot be read.
std::string readFile(const std::string& path);
/// A port nobody listens on right now.
std::uint16_t freePort();
/// A fresh directory under the temp dir, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// A redis-server of our own on a free loopback port, stopped with the object.
class RedisServer {
 public:
  /// Starts one when the redis-server binary exists; check `running()`.
  RedisServer();
  ~RedisServer();
  bool running() const { return pid_ > 0; }
  std::uint16_t port() const { return port_; }
  /// Freezes the server (SIGSTOP): connections stay open and nothing answers, as on a hung host.
  void pause();
  /// Lets a paused server run again.
  void resume();

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  TempDir dir_;
};

/// The backends the same service tests run against.
enum class Backend { sqlite, redis };

/// What a `Harness` is built with; rate limits off unless given.
struct HarnessOptions {
  double deviceRate = 0;
  double deviceBurst = 1;
  double addressRate = 0;
  double addressBurst = 1;
  Limits limits;
  /// Empty gives the harness Redis keys of its own.
  std::string redisPrefix;
  double topCacheSeconds = 0.1;
  double redisTimeoutSeconds = 0.25;
  /// Where the Redis store connects; 0 for the given server's own port (a proxy in front of it otherwise).
  std::uint16_t redisPort = 0;
  /// The port is always chosen freely; two workers and no request log unless set.
  ServerOptions server = defaultServer();
  static ServerOptions defaultServer();
};

/// A running service on a free loopback port with its own empty store.
class Harness {
 public:
  /// For the Redis backend, `redis` must be running.
  Harness(Backend backend, RedisServer* redis, HarnessOptions options);
  /// For the Redis backend, `redis` must be running.
  /// `redisPrefix` empty gives the harness keys of its own; two harnesses given the same prefix share
  /// one ranking, as instances behind a load balancer do.
  Harness(Backend backend, RedisServer* redis, double deviceRate = 0, double deviceBurst = 1,
          double addressRate = 0, double addressBurst = 1, Limits limits = {}, std::string redisPrefix = "",
          double topCacheSeconds = 0.1);
  ~Harness();
  std::uint16_t port() const { return server_->port(); }
  Store& store() { return *store_; }
  HttpServer& server() { return *server_; }
  /// The SQLite file of the embedded store.
  std::string dbPath() const { return dir_.path() + "/rank.db"; }
  /// POSTs a registration.
  Reply registerDevice(const std::string& device, const std::string& name);
  /// POSTs a submission.
  Reply submit(const std::string& device, const std::string& name, int mode, long long record);
  /// GETs the listing of `mode` for `device` (percent-encoded here).
  Reply topTen(int mode, const std::string& device);

 private:
  TempDir dir_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<RateLimiter> perAddress_;
  std::unique_ptr<RateLimiter> perDevice_;
  Metrics metrics_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<HttpServer> server_;
};

/// Percent-encodes everything but unreserved characters.
std::string percentEncode(const std::string& text);
/// A test name for a backend.
std::string backendName(Backend backend);

}  // namespace rankd::test
