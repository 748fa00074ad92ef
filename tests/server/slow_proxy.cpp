#include "slow_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <string>

#include "test_support.h"

namespace rankd::test {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

SlowProxy::SlowProxy(std::uint16_t target) : target_(target) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listenFd_, 64);
  socklen_t length = sizeof address;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

SlowProxy::~SlowProxy() {
  stop_ = true;
  shutdown(listenFd_, SHUT_RDWR);
  acceptor_.join();
  close(listenFd_);
  for (std::thread& relay : relays_) relay.join();
}

void SlowProxy::set(Mode mode, int milliseconds) {
  milliseconds_ = milliseconds;
  mode_ = mode;
}

void SlowProxy::acceptLoop() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    int server = connectLoopback(target_);
    if (server < 0) {
      close(client);
      continue;
    }
    relays_.emplace_back([this, client, server] { relay(client, server); });
  }
}

// Requests go on as they come; reply bytes wait in `pending`, each with the time it may leave.
void SlowProxy::relay(int client, int server) {
  std::deque<std::pair<Clock::time_point, char>> pending;
  Clock::time_point lastTrickled = Clock::now();
  char buffer[16384];
  bool open = true;
  while (open && !stop_) {
    auto now = Clock::now();
    while (!pending.empty() && pending.front().first <= now) {
      std::string ready;
      while (!pending.empty() && pending.front().first <= now) {
        ready.push_back(pending.front().second);
        pending.pop_front();
      }
      if (send(client, ready.data(), ready.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ready.size())) open = false;
    }
    int wait = 20;
    if (!pending.empty()) {
      auto until = std::chrono::duration_cast<std::chrono::milliseconds>(pending.front().first - now).count();
      wait = static_cast<int>(std::max<long long>(0, std::min<long long>(until, 20)));
    }
    pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (poll(p, 2, wait) <= 0) continue;
    if (p[0].revents) {
      ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0 || send(server, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) open = false;
    }
    if (p[1].revents) {
      ssize_t n = recv(server, buffer, sizeof buffer, 0);
      if (n <= 0) {
        open = false;
        break;
      }
      auto arrived = Clock::now();
      auto step = std::chrono::milliseconds(milliseconds_.load());
      for (ssize_t i = 0; i < n; ++i) {
        Clock::time_point leaves = arrived;
        if (mode_ == Mode::delay) {
          leaves = arrived + step;
        } else if (mode_ == Mode::trickle) {
          lastTrickled = std::max(lastTrickled, arrived) + step;
          leaves = lastTrickled;
        }
        pending.emplace_back(leaves, buffer[i]);
      }
    }
  }
  close(client);
  close(server);
}

}  // namespace rankd::test
