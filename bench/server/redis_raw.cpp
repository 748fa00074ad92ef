// rankd_redis_raw: raw Redis doing the service's work, for the ratio in the benchmark note, driven by
// the same closed-loop engine as rankd_http_load.
// usage: rankd_redis_raw <host:port> <top10|submit> <connections> <seconds> [entries per mode] [prefix] [threads]
// top10 sends ZREVRANGE 0 9 WITHSCORES plus ZREVRANK of a random seeded device pipelined as one request;
// submit sends one ZADD of a random device and score. Host must be a loopback address.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "closed_loop.h"
#include "seeded_device.h"

namespace {

std::string command(const std::vector<std::string>& words) {
  std::string out = "*" + std::to_string(words.size()) + "\r\n";
  for (const std::string& w : words) out += "$" + std::to_string(w.size()) + "\r\n" + w + "\r\n";
  return out;
}

// The end of the one reply starting at `at`: 0 while incomplete, -1 when it is not RESP. Sets
// `error` for an error reply anywhere in it.
long replyEnd(std::string_view s, std::size_t at, bool& error) {
  if (at >= s.size()) return 0;
  std::size_t line = s.find("\r\n", at);
  if (line == std::string_view::npos) return 0;
  char type = s[at];
  long long n = std::strtoll(std::string(s.substr(at + 1, line - at - 1)).c_str(), nullptr, 10);
  std::size_t next = line + 2;
  switch (type) {
    case '+':
    case ':':
      return static_cast<long>(next);
    case '-':
      error = true;
      return static_cast<long>(next);
    case '$':
      if (n < 0) return static_cast<long>(next);
      return s.size() < next + static_cast<std::size_t>(n) + 2 ? 0 : static_cast<long>(next + n + 2);
    case '*':
      for (long long i = 0; i < n; ++i) {
        long end = replyEnd(s, next, error);
        if (end <= 0) return end;
        next = static_cast<std::size_t>(end);
      }
      return static_cast<long>(next);
    default:
      return -1;
  }
}

// `replies` whole replies at the front of `received`.
long redisAnswer(std::string_view received, int replies, bool& ok) {
  bool error = false;
  std::size_t at = 0;
  for (int i = 0; i < replies; ++i) {
    long end = replyEnd(received, at, error);
    if (end <= 0) return end;
    at = static_cast<std::size_t>(end);
  }
  ok = !error;
  return static_cast<long>(at);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: rankd_redis_raw <host:port> <top10|submit> <connections> <seconds> [entries] [prefix] [threads]\n");
    return 2;
  }
  std::string address = argv[1];
  std::string work = argv[2];
  bench::LoadShape shape;
  shape.connections = std::atoi(argv[3]);
  shape.seconds = std::atof(argv[4]);
  unsigned long long entries = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1000000;
  std::string prefix = argc > 6 ? argv[6] : "quobs:";
  shape.threads = argc > 7 ? std::atoi(argv[7]) : 0;
  std::size_t colon = address.rfind(':');
  std::string host = colon == std::string::npos ? "" : address.substr(0, colon);
  if (host != "127.0.0.1" && host != "localhost") {
    std::fprintf(stderr, "rankd_redis_raw: %s is not a loopback address\n", address.c_str());
    return 2;
  }
  if ((work != "top10" && work != "submit") || shape.connections < 1 || shape.seconds <= 0 || entries < 1) {
    std::fprintf(stderr, "rankd_redis_raw: bad arguments\n");
    return 2;
  }
  int port = std::atoi(address.c_str() + colon + 1);
  std::string key = prefix + "rank:0";
  const std::string top = command({"ZREVRANGE", key, "0", "9", "WITHSCORES"});
  int replies = work == "top10" ? 2 : 1;

  bench::Protocol redis;
  redis.connect = [port] { return bench::connectLoopback(port); };
  redis.request = [&](std::mt19937_64& random) -> std::string {
    if (work == "top10") return top + command({"ZREVRANK", key, bench::seededDeviceId(random() % (entries > 1 ? entries - 1 : 1))});
    unsigned long long score = (random() % 1000000) * 4294967296ULL + random() % 4294967296ULL;
    return command({"ZADD", key, std::to_string(score), "raw-" + std::to_string(random() % entries)});
  };
  redis.answer = [replies](std::string_view received, bool& ok) { return redisAnswer(received, replies, ok); };

  bench::LoadResult result = bench::runClosedLoop(shape, redis);
  if (result.broken > 0 || result.failures > 0 || result.latenciesMs.empty()) {
    std::fprintf(stderr, "rankd_redis_raw: %ld connections broken, %ld error replies\n", result.broken,
                 result.failures);
    return 1;
  }
  std::printf("raw-redis %s c=%d: %.0f req/s, p50 %.3f ms, p99 %.3f ms\n", work.c_str(), shape.connections,
              result.rate(), result.percentileMs(50), result.percentileMs(99));
  return 0;
}
