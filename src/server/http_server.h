#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/service.h"

namespace rankd {

/// Settings of the HTTP layer.
struct ServerOptions {
  /// Address to bind; a numeric IPv4 or IPv6 address or a host name.
  std::string host = "127.0.0.1";
  /// Port to bind; 0 picks a free one (see `HttpServer::port`).
  std::uint16_t port = 8765;
  /// Worker threads, each with its own epoll loop; 0 means one per core.
  unsigned workers = 0;
  /// Largest request head in bytes.
  std::size_t maxHead = 8192;
  /// A connection idle this long is closed.
  int idleSeconds = 30;
  /// On stop, requests still arriving get this long to finish before their connections close.
  double drainSeconds = 10;
  /// Where each worker writes its request log lines; -1 for none.
  int logFd = 2;
};

/// A small HTTP/1.1 server: keep-alive, pipelining, Content-Length bodies, one epoll loop per worker
/// thread sharing one listening socket. Requests are handed to the `Service` on the worker that read them.
class HttpServer {
 public:
  /// `service` must outlive the server.
  HttpServer(Service& service, ServerOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  /// Binds, listens and starts the workers; false with `error` when the address cannot be bound.
  bool start(std::string& error);
  /// The bound port (useful after asking for port 0).
  std::uint16_t port() const { return port_; }
  /// Stops accepting, lets requests in flight finish (up to the drain time) and joins the workers.
  /// Safe to call more than once.
  void stop();

 private:
  class Worker;

  Service& service_;
  ServerOptions options_;
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> threads_;
};

}  // namespace rankd
