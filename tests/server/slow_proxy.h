#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace rankd::test {

/// A TCP proxy on a free loopback port in front of 127.0.0.1:`target`, passing requests on at once and
/// replies as told: at once, each piece held back a while, or trickled a byte at a time. Stands in for
/// a slow or dribbling server between the service and its Redis.
class SlowProxy {
 public:
  enum class Mode { passThrough, delay, trickle };

  explicit SlowProxy(std::uint16_t target);
  ~SlowProxy();
  SlowProxy(const SlowProxy&) = delete;
  SlowProxy& operator=(const SlowProxy&) = delete;

  std::uint16_t port() const { return port_; }
  /// From now on, every reply byte is held `milliseconds` after it arrives (delay) or sent one byte
  /// every `milliseconds` (trickle); bytes already waiting keep the pace they were given.
  void set(Mode mode, int milliseconds = 0);

 private:
  void acceptLoop();
  void relay(int client, int server);

  std::uint16_t target_;
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<Mode> mode_{Mode::passThrough};
  std::atomic<int> milliseconds_{0};
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> relays_;
};

}  // namespace rankd::test
