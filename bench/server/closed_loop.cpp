#include "closed_loop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

struct Connection {
  int fd = -1;
  std::mt19937_64 random;
  std::string out;
  std::size_t outSent = 0;
  std::string in;
  Clock::time_point sentAt;
  bool inFlight = false;
};

struct ThreadResult {
  std::vector<double> latenciesMs;
  long failures = 0;
  long broken = 0;
};

class Driver {
 public:
  Driver(const Protocol& protocol, Clock::time_point deadline, ThreadResult& result)
      : protocol_(protocol), deadline_(deadline), result_(result), epollFd_(epoll_create1(EPOLL_CLOEXEC)) {}

  ~Driver() {
    for (Connection& c : connections_) {
      if (c.fd >= 0) close(c.fd);
    }
    close(epollFd_);
  }

  void add(unsigned seed) {
    Connection c;
    c.fd = protocol_.connect();
    if (c.fd < 0) {
      ++result_.broken;
      return;
    }
    fcntl(c.fd, F_SETFL, fcntl(c.fd, F_GETFL) | O_NONBLOCK);
    c.random.seed(seed);
    connections_.push_back(std::move(c));
  }

  void run() {
    for (std::size_t i = 0; i < connections_.size(); ++i) {
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.u64 = i;
      epoll_ctl(epollFd_, EPOLL_CTL_ADD, connections_[i].fd, &event);
      sendNext(i);
    }
    epoll_event events[256];
    while (live_ > 0) {
      int n = epoll_wait(epollFd_, events, 256, 100);
      if (n < 0 && errno != EINTR) break;
      for (int e = 0; e < n; ++e) {
        std::size_t i = events[e].data.u64;
        if (connections_[i].fd < 0) continue;
        if (events[e].events & EPOLLOUT) flush(i);
        if (connections_[i].fd >= 0 && (events[e].events & (EPOLLIN | EPOLLERR | EPOLLHUP))) receive(i);
      }
    }
  }

 private:
  void sendNext(std::size_t i) {
    Connection& c = connections_[i];
    if (Clock::now() >= deadline_) {
      finish(i, false);
      return;
    }
    c.out = protocol_.request(c.random);
    c.outSent = 0;
    c.sentAt = Clock::now();
    c.inFlight = true;
    ++live_;
    flush(i);
  }

  void flush(std::size_t i) {
    Connection& c = connections_[i];
    while (c.outSent < c.out.size()) {
      ssize_t n = send(c.fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
      if (n > 0) {
        c.outSent += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        watch(i, EPOLLIN | EPOLLOUT);
        return;
      } else {
        finish(i, true);
        return;
      }
    }
    watch(i, EPOLLIN);
  }

  void receive(std::size_t i) {
    Connection& c = connections_[i];
    char chunk[16384];
    ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
      finish(i, true);
      return;
    }
    c.in.append(chunk, static_cast<std::size_t>(n));
    bool ok = false;
    long length = protocol_.answer(c.in, ok);
    if (length == 0) return;
    if (length < 0 || !c.inFlight) {
      finish(i, true);
      return;
    }
    c.in.erase(0, static_cast<std::size_t>(length));
    result_.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - c.sentAt).count());
    if (!ok) ++result_.failures;
    c.inFlight = false;
    --live_;
    sendNext(i);
  }

  void watch(std::size_t i, std::uint32_t events) {
    Connection& c = connections_[i];
    epoll_event event{};
    event.events = events;
    event.data.u64 = i;
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, c.fd, &event);
  }

  void finish(std::size_t i, bool broken) {
    Connection& c = connections_[i];
    if (broken) ++result_.broken;
    if (c.inFlight) --live_;
    c.inFlight = false;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, c.fd, nullptr);
    close(c.fd);
    c.fd = -1;
  }

  const Protocol& protocol_;
  Clock::time_point deadline_;
  ThreadResult& result_;
  int epollFd_;
  std::vector<Connection> connections_;
  long live_ = 0;
};

}  // namespace

double LoadResult::percentileMs(double p) const {
  if (latenciesMs.empty()) return 0;
  std::size_t at = std::min(latenciesMs.size() - 1, static_cast<std::size_t>(p / 100 * latenciesMs.size()));
  return latenciesMs[at];
}

int connectLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

LoadResult runClosedLoop(const LoadShape& shape, const Protocol& protocol) {
  int threads = shape.threads;
  if (threads <= 0) threads = std::max(1u, std::thread::hardware_concurrency() / 4);
  threads = std::max(1, std::min(threads, shape.connections));
  std::vector<ThreadResult> results(static_cast<std::size_t>(threads));
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(shape.seconds));
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      Driver driver(protocol, deadline, results[static_cast<std::size_t>(t)]);
      for (int c = t; c < shape.connections; c += threads) driver.add(static_cast<unsigned>(c) * 7919u + 1);
      driver.run();
    });
  }
  for (std::thread& t : running) t.join();
  LoadResult all;
  all.seconds = shape.seconds;
  for (ThreadResult& r : results) {
    all.latenciesMs.insert(all.latenciesMs.end(), r.latenciesMs.begin(), r.latenciesMs.end());
    all.failures += r.failures;
    all.broken += r.broken;
  }
  std::sort(all.latenciesMs.begin(), all.latenciesMs.end());
  return all;
}

}  // namespace bench
