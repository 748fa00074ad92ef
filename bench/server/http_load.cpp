// rankd_http_load: a small closed-loop HTTP/1.1 load generator with exact per-request latencies.
// usage: rankd_http_load <port> <top10|submit> <connections> <seconds> [entries per mode]
// top10 GETs the listing of the seeded device "bottom"; submit POSTs a random seeded device with a
// random score, as the game does. One thread and one keep-alive connection per connection asked for.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string deviceId(unsigned long long i) {
  char text[64];
  std::snprintf(text, sizeof text, "%08llx-0000-4000-8000-%012llx", i * 2654435761ULL % 4294967296ULL, i);
  return text;
}

int connectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Reads one response; false on a closed or broken connection. Sets `ok` for a 200.
bool readResponse(int fd, std::string& buffer, bool& ok) {
  for (;;) {
    std::size_t head = buffer.find("\r\n\r\n");
    if (head != std::string::npos) {
      std::size_t at = buffer.find("Content-Length: ");
      if (at == std::string::npos || at > head) return false;
      std::size_t length = std::strtoul(buffer.c_str() + at + 16, nullptr, 10);
      if (buffer.size() >= head + 4 + length) {
        ok = buffer.compare(9, 3, "200") == 0;
        buffer.erase(0, head + 4 + length);
        return true;
      }
    }
    char chunk[16384];
    ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: rankd_http_load <port> <top10|submit> <connections> <seconds> [entries]\n");
    return 2;
  }
  int port = std::atoi(argv[1]);
  std::string work = argv[2];
  int connections = std::atoi(argv[3]);
  double seconds = std::atof(argv[4]);
  unsigned long long entries = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1000000;
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
  std::atomic<long> failures{0};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::thread> threads;
  for (int t = 0; t < connections; ++t) {
    threads.emplace_back([&, t] {
      int fd = connectTo(port);
      if (fd < 0) {
        ++failures;
        return;
      }
      std::mt19937_64 random(static_cast<unsigned>(t) * 7919u + 1);
      std::string buffer;
      auto& mine = latencies[static_cast<std::size_t>(t)];
      while (std::chrono::steady_clock::now() < deadline) {
        std::string text;
        if (work == "top10") {
          text = "GET /quobs/records/time/json/10/bottom HTTP/1.1\r\nHost: bench\r\n\r\n";
        } else {
          unsigned long long i = random() % (entries - 1);
          std::string body = "{\"record\":" + std::to_string(10 + random() % 999990) + ",\"user\":\"p" +
                             std::to_string(i) + "\",\"mode\":" + std::to_string(i % 2) + ",\"deviceID\":\"" +
                             deviceId(i) + "\"}";
          text = "POST /quobs/record/json/new/ HTTP/1.1\r\nHost: bench\r\nContent-Type:  application/json\r\n"
                 "Accept: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        }
        auto start = std::chrono::steady_clock::now();
        if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) break;
        bool ok = false;
        if (!readResponse(fd, buffer, ok)) break;
        if (!ok) ++failures;
        mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      }
      close(fd);
    });
  }
  for (std::thread& t : threads) t.join();
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  if (all.empty()) return 1;
  std::sort(all.begin(), all.end());
  std::printf("%s c=%d: %.0f req/s, p50 %.3f ms, p99 %.3f ms, max %.1f ms, non-200 %ld\n", work.c_str(), connections,
              static_cast<double>(all.size()) / seconds, all[all.size() / 2], all[all.size() * 99 / 100], all.back(),
              failures.load());
  return 0;
}
