// quobs-rankd: the ranking web service of the game.
#include <malloc.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <sys/resource.h>

#include "server/log.h"

#include "server/http_server.h"
#include "server/options.h"
#include "server/redis_sentinel.h"
#include "server/redis_store.h"
#include "server/sqlite_store.h"

namespace {

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The start-up load fills large buffers on threads of its own and frees them. A fixed threshold keeps
  // every large block in a mapping of its own, handed back when freed; otherwise glibc raises the
  // threshold as it goes and the freed buffers stay resident at the top of each thread's arena.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  std::string error;
  std::optional<rankd::Options> options = rankd::parseOptions({argv + 1, argv + argc}, error);
  if (!options) {
    std::fprintf(stderr, "quobs-rankd: %s\n%s", error.c_str(), rankd::usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(rankd::usage().c_str(), stdout);
    return 0;
  }

  // SIGTERM and SIGINT are taken by sigwait below, so every thread started from here must block them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  // A file size limit must fail the write (and show in /healthz), not kill the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // Every connection is a descriptor: take all the hard limit allows; the connection cap stays below it.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  std::unique_ptr<rankd::Store> store;
  std::string backend;
  if (!options->redis.empty() || !options->redisSentinels.empty()) {
    std::string host;
    int port = 0;
    rankd::splitHostPort(options->redis, host, port);
    auto redis = std::make_unique<rankd::RedisStore>(host, port, options->redisPrefix,
                                                      options->redisCacheMs / 1000.0, options->redisTimeoutMs / 1000.0,
                                                      options->redisConnections);
    if (!options->redisSentinels.empty()) {
      std::vector<rankd::RedisEndpoint> sentinels;
      rankd::parseEndpointList(options->redisSentinels, sentinels);
      redis->followSentinels(std::move(sentinels), options->redisMaster);
      if (options->redisReadReplicas) redis->readFromReplicas(*options->redisReadReplicas);
    }
    redis->requireReplicas(options->redisMinReplicas);
    if (!redis->connect(error)) {
      rankd::logMessage("quobs-rankd: redis: " + error);
      return 1;
    }
    backend = options->redis.empty()
                  ? "redis primary " + options->redisMaster + " via sentinels " + options->redisSentinels
                  : "redis " + options->redis;
    if (options->redisMinReplicas > 0) backend += ", writes wait for " + std::to_string(options->redisMinReplicas) + " replicas";
    store = std::move(redis);
  } else {
    // A write still queued at its request's deadline has been answered 503 already.
    auto sqlite = std::make_unique<rankd::SqliteStore>(options->db, options->cacheMb << 20,
                                                       options->server.requestSeconds);
    if (!sqlite->ok()) {
      rankd::logMessage("quobs-rankd: " + sqlite->error());
      return 1;
    }
    char loaded[64];
    std::snprintf(loaded, sizeof loaded, ", ranking loaded in %.3f s", sqlite->loadSeconds());
    backend = "sqlite " + options->db + loaded;
    store = std::move(sqlite);
  }

  const std::size_t rateBytes = options->rateMemoryMb << 20;
  rankd::RateLimiter perAddress(options->addressRate, options->addressBurst, monotonicSeconds, options->rateKeys,
                                rateBytes);
  rankd::RateLimiter perDevice(options->deviceRate, options->deviceBurst, monotonicSeconds, options->rateKeys,
                               rateBytes);
  rankd::Metrics metrics;
  rankd::Service service(*store, perAddress, perDevice, metrics, options->limits);
  rankd::HttpServer server(service, options->server);
  if (!server.start(error)) {
    rankd::logMessage("quobs-rankd: " + error);
    return 1;
  }
  rankd::logMessage("quobs-rankd: at most " + std::to_string(server.connectionCap()) + " connections");
  // The line is written once the counts are known, on the store's thread when it must ask Redis.
  store->entryCounts([&](rankd::EntryCounts counts) {
    std::printf("quobs-rankd: listening on %s:%u (%s; %llu time entries, %llu move entries)\n",
                options->server.host.c_str(), server.port(), backend.c_str(),
                static_cast<unsigned long long>(counts[0].value_or(0)),
                static_cast<unsigned long long>(counts[1].value_or(0)));
    std::fflush(stdout);
  });

  int signal = 0;
  sigwait(&stopSignals, &signal);
  rankd::logMessage("quobs-rankd: signal " + std::to_string(signal) + ", finishing requests in flight");
  server.stop();
  store.reset();
  rankd::logMessage("quobs-rankd: stopped");
  return 0;
}
