// rankd_http_load: closed-loop HTTP/1.1 load on keep-alive connections, with exact per-request latencies.
// usage: rankd_http_load <port> <top10|submit|register> <connections> <seconds> [entries per mode] [threads] [ids]
// top10 GETs the listing as a random seeded device sees it; submit POSTs a random seeded device with a
// random score, as the game does; register POSTs a random seeded device's registration. Threads default to one per four cores. ids is "seeded" (rankd_seed's
// devices, the default) or "crafted" (the crafted ranking's, tests/server/crafted_ranking.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "closed_loop.h"
#include "seeded_device.h"
#include "crafted_ranking.h"

namespace {

// One response at the front of `received`: its length once complete (Content-Length framing).
long httpAnswer(std::string_view received, bool& ok) {
  std::size_t head = received.find("\r\n\r\n");
  if (head == std::string_view::npos) return received.size() > 65536 ? -1 : 0;
  std::size_t at = received.find("Content-Length: ");
  if (at == std::string_view::npos || at > head || received.size() < 12) return -1;
  std::size_t length = std::strtoul(received.data() + at + 16, nullptr, 10);
  if (received.size() < head + 4 + length) return 0;
  ok = received.compare(9, 3, "200") == 0;
  return static_cast<long>(head + 4 + length);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: rankd_http_load <port> <top10|submit|register> <connections> <seconds> [entries] [threads]\n");
    return 2;
  }
  int port = std::atoi(argv[1]);
  std::string work = argv[2];
  if (work != "top10" && work != "submit" && work != "register") {
    std::fprintf(stderr, "rankd_http_load: unknown work %s\n", work.c_str());
    return 2;
  }
  bench::LoadShape shape;
  shape.connections = std::atoi(argv[3]);
  shape.seconds = std::atof(argv[4]);
  unsigned long long entries = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1000000;
  shape.threads = argc > 6 ? std::atoi(argv[6]) : 0;
  std::string ids = argc > 7 ? argv[7] : "seeded";
  if (shape.connections < 1 || shape.seconds <= 0 || entries < 2 || (ids != "seeded" && ids != "crafted")) {
    std::fprintf(stderr, "rankd_http_load: connections, seconds and entries must be positive, ids seeded or crafted\n");
    return 2;
  }
  // Both seeds name devices 0 to entries - 2 this way; the last is "bottom".
  auto someDevice = [&](std::mt19937_64& random) {
    unsigned long long i = random() % (entries - 1);
    return ids == "crafted" ? rankd::crafted::id(static_cast<std::uint32_t>(i)) : bench::seededDeviceId(i);
  };

  bench::Protocol http;
  http.connect = [port] { return bench::connectLoopback(port); };
  http.request = [&](std::mt19937_64& random) -> std::string {
    if (work == "top10") return "GET /quobs/records/time/json/10/" + someDevice(random) + " HTTP/1.1\r\nHost: bench\r\n\r\n";
    unsigned long long i = random() % (entries - 1);
    if (work == "register") {
      std::string body = "{\"deviceID\":\"" + bench::seededDeviceId(i) + "\",\"so\":\"iPhone14,7\",\"locate\":\"ES\"," +
                         "\"username\":\"p" + std::to_string(i) + "\"}";
      return "POST /quobs/device/register HTTP/1.1\r\nHost: bench\r\nContent-Type:  application/json\r\n"
             "Accept: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    std::string body = "{\"record\":" + std::to_string(10 + random() % 999990) + ",\"user\":\"p" + std::to_string(i) +
                       "\",\"mode\":" + std::to_string(i % 2) + ",\"deviceID\":\"" + bench::seededDeviceId(i) + "\"}";
    return "POST /quobs/record/json/new/ HTTP/1.1\r\nHost: bench\r\nContent-Type:  application/json\r\n"
           "Accept: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  http.answer = httpAnswer;

  bench::LoadResult result = bench::runClosedLoop(shape, http);
  if (result.latenciesMs.empty()) {
    std::fprintf(stderr, "rankd_http_load: no answer (%ld connections broken)\n", result.broken);
    return 1;
  }
  std::printf("%s c=%d: %.0f req/s, p50 %.3f ms, p99 %.3f ms, max %.1f ms, non-200 %ld, broken %ld\n", work.c_str(),
              shape.connections, result.rate(), result.percentileMs(50), result.percentileMs(99),
              result.latenciesMs.back(), result.failures, result.broken);
  return 0;
}
