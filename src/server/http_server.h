#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/client_address.h"
#include "server/cors.h"
#include "server/service.h"
#include "server/static_files.h"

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
  /// A keep-alive connection with nothing in flight is closed after this long.
  int idleSeconds = 30;
  /// Whole-request deadline: a request (head and body) not complete this long after its first byte is
  /// answered 408 and its connection closed, however steadily its bytes trickle in.
  double requestSeconds = 10;
  /// Most connections open at once, across workers (cut to what the descriptor limit allows). At the
  /// cap a new connection sheds the one that has waited longest on its client.
  std::size_t maxConnections = 10000;
  /// Most answer bytes buffered for slow readers across all connections; beyond it the readers that
  /// stalled first are closed.
  std::size_t maxOutputBytes = 64u << 20;
  /// Kernel send buffer of each connection (0 leaves it to the kernel, which grows it to megabytes for
  /// a peer that does not read). Answers are small, so a small buffer costs nothing.
  int socketSendBytes = 16 * 1024;
  /// On stop, requests still arriving get this long to finish before their connections close.
  double drainSeconds = 10;
  /// Where each worker writes its request log lines; -1 for none.
  int logFd = 2;
  /// Peers whose word on the client's address is taken (X-Forwarded-For, or the PROXY header with
  /// `proxyProtocol`); from any other peer those are ignored.
  TrustedProxies trustedProxies;
  /// A trusted peer starts every connection with a PROXY protocol header (v1 or v2), which names the
  /// client; X-Forwarded-For is then not read.
  bool proxyProtocol = false;
  /// Pages of these origins may read the messages' answers across origins.
  CorsPolicy cors;
  /// When not empty, the directory whose files answer every path that is not the service's own.
  std::string webRoot;
};

/// A small HTTP/1.1 server: keep-alive, pipelining, Content-Length bodies, HEAD, one epoll loop per
/// worker thread sharing one listening socket; CORS for the messages and, with a web root, the page's
/// files (sent from the file by the kernel, so a large one takes no buffer). Requests are handed to the `Service` on the worker that
/// read them. Made for the open internet: a deadline per request, a cap on connections and one on
/// buffered output, so no number of slow or silent clients holds it.
class HttpServer {
 public:
  /// `service` must outlive the server.
  HttpServer(Service& service, ServerOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  /// Binds, listens and starts the workers; false with `error` when the address cannot be bound or the
  /// web root is no directory.
  bool start(std::string& error);
  /// The bound port (useful after asking for port 0).
  std::uint16_t port() const { return port_; }
  /// Stops accepting, lets requests in flight finish (up to the drain time) and joins the workers.
  /// Safe to call more than once.
  void stop();
  /// The connection cap in force (the flag, cut to the descriptor limit).
  std::size_t connectionCap() const { return shared_.connectionCap; }
  /// Connections open right now.
  std::size_t openConnections() const { return shared_.connections.load(); }
  /// The most answer bytes that were ever buffered at once, across connections.
  std::size_t outputPeak() const { return shared_.outputPeak.load(); }

 private:
  class Worker;
  // What the workers count together.
  struct Shared {
    std::size_t connectionCap = 0;
    std::atomic<std::size_t> connections{0};
    // Every worker, so one at the cap with nothing to shed can wake the others to shed.
    std::vector<Worker*> workers;
    // Newcomers let in over the cap for which no connection has been shed yet.
    std::atomic<std::size_t> shedsOwed{0};
    // Buffer memory freed since the heap was last trimmed, when that was, and the most connections
    // open at once since.
    std::atomic<std::size_t> releasedBytes{0};
    std::atomic<double> lastTrim{0};
    std::atomic<std::size_t> connectionsPeak{0};
    std::atomic<std::size_t> outputBytes{0};
    std::atomic<std::size_t> outputPeak{0};
  };

  Service& service_;
  ServerOptions options_;
  std::unique_ptr<StaticFiles> files_;
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  Shared shared_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> threads_;
};

}  // namespace rankd
