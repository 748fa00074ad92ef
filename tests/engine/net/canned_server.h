#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the client tests: one thread per connection, canned
// replies by path, optional delays, and a record of what each request carried.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing_net {

struct Reply {
  int status = 200;
  std::string body;
  int delayMs = 0;
  bool hang = false;  // never answers
  bool headOnly = false;  // sends the head, announcing the body's length, and then nothing
};

struct Received {
  std::string method;
  std::string path;
  std::string head;  // the request line and header lines as sent
  std::string body;
};

class CannedServer {
 public:
  explicit CannedServer(std::map<std::string, Reply> replies) : replies_(std::move(replies)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 16);
    // The port was left at 0, which lets the system choose a free one; getsockname tells which, so
    // servers in parallel tests do not collide.
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }

  ~CannedServer() {
    stop_ = true;
    // The acceptor is joined first because it alone adds to workers_; after that the list can be
    // walked without a lock.
    acceptor_.join();
    for (auto& t : workers_) t.join();
    ::close(listener_);
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  std::vector<Received> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  void acceptLoop() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // Wakes every 20 ms to look at stop_ instead of blocking in accept, which would keep the
      // destructor waiting.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd >= 0) workers_.emplace_back([this, fd] { serve(fd); });
    }
  }

  // Sleeps in 2 ms slices and returns false if the server was stopped meanwhile, in which case no
  // answer is sent.
  bool waitOrStop(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return !stop_;
  }

  void serve(int fd) {
    std::string data;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t need = 0;
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      data.append(buffer, static_cast<std::size_t>(n));
      if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
        const auto cl = data.find("Content-Length: ");
        need = headEnd + 4 + (cl != std::string::npos && cl < headEnd ? std::stoul(data.substr(cl + 16)) : 0);
      }
      if (headEnd != std::string::npos && data.size() >= need) break;
    }
    if (headEnd == std::string::npos) {
      ::close(fd);
      return;
    }
    Received r;
    r.head = data.substr(0, headEnd + 2);
    r.body = data.substr(headEnd + 4);
    const auto sp1 = r.head.find(' ');
    const auto sp2 = r.head.find(' ', sp1 + 1);
    r.method = r.head.substr(0, sp1);
    r.path = r.head.substr(sp1 + 1, sp2 - sp1 - 1);
    {
      std::lock_guard lock(mutex_);
      received_.push_back(r);
    }
    auto it = replies_.find(r.path);
    const Reply reply = it != replies_.end() ? it->second : Reply{404, "{}", 0, false};
    if (reply.hang) {
      waitOrStop(1 << 30);
    } else if (waitOrStop(reply.delayMs)) {
      const std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Length: " +
                               std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
      const std::string answer = reply.headOnly ? head : head + reply.body;
      // MSG_NOSIGNAL: a client that hangs up early must not kill the test with SIGPIPE.
      for (std::size_t sent = 0; sent < answer.size();) {
        const ssize_t n = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      if (reply.headOnly) waitOrStop(1 << 30);
    }
    ::close(fd);
  }

  std::map<std::string, Reply> replies_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::vector<Received> received_;
};

}  // namespace engine::testing_net
