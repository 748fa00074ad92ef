// rankd_redis_raw: raw Redis doing the service's work, for the ratio in the benchmark note.
// usage: rankd_redis_raw <host:port> <top10|submit> <connections> <seconds> [entries per mode] [prefix]
// top10 sends ZREVRANGE 0 9 plus ZREVRANK of the device "bottom" pipelined as one request;
// submit sends one ZADD of a random device and score. Prints requests/s, p50 and p99 in ms.
#include <hiredis/hiredis.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: rankd_redis_raw <host:port> <top10|submit> <connections> <seconds> [entries] [prefix]\n");
    return 2;
  }
  std::string address = argv[1];
  std::string work = argv[2];
  int connections = std::atoi(argv[3]);
  double seconds = std::atof(argv[4]);
  unsigned long long entries = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1000000;
  std::string prefix = argc > 6 ? argv[6] : "quobs:";
  std::string key = prefix + "rank:0";
  std::size_t colon = address.rfind(':');
  std::string host = address.substr(0, colon);
  int port = std::atoi(address.c_str() + colon + 1);

  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
  std::atomic<bool> failed{false};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::thread> threads;
  for (int t = 0; t < connections; ++t) {
    threads.emplace_back([&, t] {
      redisContext* c = redisConnect(host.c_str(), port);
      if (!c || c->err) {
        failed = true;
        return;
      }
      std::mt19937 random(static_cast<unsigned>(t));
      auto& mine = latencies[static_cast<std::size_t>(t)];
      while (std::chrono::steady_clock::now() < deadline) {
        auto start = std::chrono::steady_clock::now();
        int expected = 1;
        if (work == "top10") {
          redisAppendCommand(c, "ZREVRANGE %s 0 9 WITHSCORES", key.c_str());
          redisAppendCommand(c, "ZREVRANK %s bottom", key.c_str());
          expected = 2;
        } else {
          char id[40];
          std::snprintf(id, sizeof id, "raw-%llu", static_cast<unsigned long long>(random() % entries));
          unsigned long long score = (random() % 1000000) * 4294967296ULL + random();
          redisAppendCommand(c, "ZADD %s %llu %s", key.c_str(), score, id);
        }
        for (int i = 0; i < expected; ++i) {
          void* reply = nullptr;
          if (redisGetReply(c, &reply) != REDIS_OK) {
            failed = true;
            return;
          }
          freeReplyObject(reply);
        }
        mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      }
      redisFree(c);
    });
  }
  for (std::thread& t : threads) t.join();
  if (failed) {
    std::fprintf(stderr, "redis_raw: a connection failed\n");
    return 1;
  }
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  if (all.empty()) return 1;
  std::printf("raw-redis %s c=%d: %.0f req/s, p50 %.3f ms, p99 %.3f ms\n", work.c_str(), connections,
              static_cast<double>(all.size()) / seconds, all[all.size() / 2], all[all.size() * 99 / 100]);
  return 0;
}
