#include "server/http_server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <algorithm>
#include <list>
#include <mutex>
#include <unordered_map>

#include "server/http_parser.h"
#include "server/log.h"
#include "server/proxy_protocol.h"

namespace rankd {

namespace {

constexpr std::uint64_t kListenTag = ~0ULL;
constexpr std::uint64_t kWakeTag = ~0ULL - 1;
// Past this much unsent output a connection is not read until the peer catches up.
constexpr std::size_t kMaxPendingOutput = 8 * 1024;
// Buffers larger than this are given back once empty, so idle connections stay small.
constexpr std::size_t kKeptBufferBytes = 16 * 1024;

// Accept errors repeat for every waiting connection while descriptors are short: one line a second.
ThrottledLog& acceptErrors() {
  static ThrottledLog log;
  return log;
}

// Headers naming a client, sent by peers not trusted to name one: one line a second, so a client
// sending them on every request cannot flood the log.
ThrottledLog& ignoredForwarding() {
  static ThrottledLog log;
  return log;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

// HEAD gets the headers GET would, Content-Length included, and no body. `extra` header lines follow
// the response's own; `length` is the body's when it follows from a file instead.
void appendResponse(std::string& out, const Response& response, bool keepAlive, bool withBody,
                    std::string_view extra = {}, std::optional<std::size_t> length = std::nullopt) {
  out += "HTTP/1.1 ";
  out += std::to_string(response.status);
  out += ' ';
  out += reason(response.status);
  out += "\r\n";
  if (!response.contentType.empty()) {
    out += "Content-Type: ";
    out += response.contentType;
    out += "\r\n";
  }
  // 204 and 304 have no body and announce none (RFC 9110 8.6).
  if (response.status != 204 && response.status != 304) {
    out += "Content-Length: ";
    out += std::to_string(length.value_or(response.body.size()));
    out += "\r\n";
  }
  out += response.headers;
  out += extra;
  out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (withBody) out += response.body;
}

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string peerAddress(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (address.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
  }
  return text;
}

}  // namespace

class HttpServer::Worker {
 public:
  Worker(Service& service, const ServerOptions& options, const StaticFiles* files, int listenFd, Shared& shared)
      : service_(service),
        options_(options),
        files_(files),
        listenFd_(listenFd),
        shared_(shared),
        mailbox_(std::make_shared<Mailbox>()) {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    watchListener();
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeTag;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, mailbox_->eventFd, &event);
  }

  ~Worker() {
    while (!connections_.empty()) closeConnection(connections_.begin()->first);
    close(epollFd_);
  }

  void watchListener() {
    epoll_event event{};
    // Exclusive: one sleeping worker wakes per new connection instead of all of them.
    event.events = EPOLLIN | EPOLLEXCLUSIVE;
    event.data.u64 = kListenTag;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &event);
  }

  void requestStop() {
    stopRequested_ = true;
    mailbox_->wake();
  }

  void run() {
    epoll_event events[128];
    double lastSweep = secondsNow();
    for (;;) {
      int n = epoll_wait(epollFd_, events, 128, draining_ || acceptPausedUntil_ > 0 ? 50 : kSweepMs);
      if (n < 0 && errno != EINTR) break;
      for (int i = 0; i < n; ++i) {
        std::uint64_t tag = events[i].data.u64;
        if (tag == kListenTag) {
          acceptAll();
        } else if (tag == kWakeTag) {
          onWake();
        } else {
          onEvent(static_cast<int>(tag), events[i].events);
        }
      }
      if (shared_.outputBytes.load(std::memory_order_relaxed) > options_.maxOutputBytes) shedSlowReaders();
      if (shared_.shedsOwed.load(std::memory_order_relaxed) > 0 && !draining_) payOwedSheds();
      flushLog();
      double now = secondsNow();
      if (acceptPausedUntil_ > 0 && now >= acceptPausedUntil_) {
        acceptPausedUntil_ = 0;
        if (!draining_) watchListener();
      }
      if (draining_) {
        if (connections_.empty()) break;
        if (now >= drainDeadline_) {
          while (!connections_.empty()) closeConnection(connections_.begin()->first);
          break;
        }
      } else if (now - lastSweep >= kSweepMs / 1000.0) {
        lastSweep = now;
        sweep(now);
        giveBackMemory(now);
        flushLog();
      }
    }
    flushLog();
  }

 private:
  // Deadlines are checked this often, so a request outlives its deadline by at most this much.
  static constexpr int kSweepMs = 250;
  // Most newcomers let in over the connection cap while their sheds are owed; well within the
  // descriptors kept spare beyond the cap.
  static constexpr std::size_t kMaxShedsOwed = 32;
  // A new connection that has sent nothing yet is given this long before it can be shed: its first
  // bytes may be on their way from a client that is merely slow to be scheduled.
  static constexpr double kFirstBytesGrace = 0.1;
  // Freed buffer memory beyond which the heap is trimmed.
  static constexpr std::size_t kTrimBytes = 8u << 20;

  // Answers finished on another thread (the store's), handed back to this worker's loop.
  struct Finished {
    int fd;
    std::uint64_t connection;
    Response response;
    std::string logLine;
  };
  struct Mailbox {
    Mailbox() : eventFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Mailbox() { close(eventFd); }
    void wake() {
      std::uint64_t one = 1;
      [[maybe_unused]] ssize_t n = write(eventFd, &one, sizeof one);
    }
    void post(Finished finished) {
      {
        std::lock_guard lock(mutex);
        items.push_back(std::move(finished));
      }
      wake();
    }
    int eventFd;
    std::mutex mutex;
    std::vector<Finished> items;
  };

  struct Connection {
    std::uint64_t id = 0;
    // The client's address: the peer's, or the one a trusted proxy named.
    std::string address;
    // The peer is a trusted proxy.
    bool trusted = false;
    // The PROXY header that must open the connection has not been read yet.
    bool proxyHeaderDue = false;
    std::string in;
    std::string out;
    std::size_t outSent = 0;
    // The memory of `out` counted in the shared output total.
    std::size_t counted = 0;
    bool closeAfterWrite = false;
    bool peerClosed = false;
    // 100 Continue went out for the request now at the front of `in`.
    bool continueSent = false;
    // Whether any byte ever came from the client.
    bool heard = false;
    // A request of this connection waits for the store; later ones stay in `in` until it is answered,
    // so answers go out in request order.
    bool awaiting = false;
    bool awaitingKeepAlive = true;
    bool awaitingHead = false;
    // Header lines the waiting request's answer gets (CORS).
    std::string awaitingHeaders;
    // A file answer's body still to send after `out`, from `fileOffset` to `fileEnd`.
    FileDescriptor file;
    off_t fileOffset = 0;
    off_t fileEnd = 0;
    // The store's answer to the waiting request, and when it is answered 503 without it.
    Service::Pending pending;
    double awaitDeadline = 0;
    std::uint32_t interest = EPOLLIN | EPOLLRDHUP;
    double lastActive = 0;
    // When the first byte of the request now in `in` arrived.
    double requestStarted = 0;
    // When output began to wait for the peer to read; 0 while none waits.
    double stalledSince = 0;
    // Place in `byActivity_`.
    std::list<int>::iterator activity;

    bool sending() const { return outSent < out.size() || file; }
    bool idle() const { return in.empty() && !sending() && !awaiting; }
    // Nothing of ours to send: it waits on its client or on the store.
    bool waiting() const { return !sending(); }
  };

  void acceptAll() {
    for (;;) {
      sockaddr_storage address{};
      socklen_t length = sizeof address;
      int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // EAGAIN: another worker took it or the queue is empty.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        // Out of descriptors or memory: the listening socket stays readable, so stop watching it for
        // a moment instead of spinning on it; connections wait in the backlog meanwhile.
        acceptErrors().report(std::string("rankd: accept: ") + std::strerror(errno) + "; pausing accepts for 100 ms");
        epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
        acceptPausedUntil_ = secondsNow() + 0.1;
        return;
      }
      if (shared_.connections.load(std::memory_order_relaxed) >= shared_.connectionCap && !shedOneWaiting() &&
          !oweShed()) {
        // Everything is busy sending; the newcomer is the one turned away.
        close(fd);
        continue;
      }
      std::size_t open = shared_.connections.fetch_add(1, std::memory_order_relaxed) + 1;
      if (open > shared_.connectionsPeak.load(std::memory_order_relaxed)) shared_.connectionsPeak = open;
      service_.metrics().connectionOpened();
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      if (options_.socketSendBytes > 0) {
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &options_.socketSendBytes, sizeof options_.socketSendBytes);
      }
      Connection& connection = connections_[fd];
      connection = Connection{};
      connection.id = ++lastConnectionId_;
      connection.address = peerAddress(address);
      connection.trusted = options_.trustedProxies.trusts(connection.address);
      connection.proxyHeaderDue = options_.proxyProtocol;
      connection.lastActive = secondsNow();
      connection.activity = byActivity_.insert(byActivity_.end(), fd);
      epoll_event event{};
      event.events = connection.interest;
      event.data.u64 = static_cast<std::uint64_t>(fd);
      epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
    }
  }

  // Closes this worker's connection that has waited longest, on its client (an idle keep-alive or a
  // request trickling in) or on the store (told 503 first, as at its deadline); false when every
  // connection here has answers going out.
  bool shedOneWaiting() {
    const double now = secondsNow();
    for (int fd : byActivity_) {
      Connection& connection = connections_.at(fd);
      if (!connection.waiting()) continue;
      // Bytes in the kernel not read yet: it is not waiting on its client but on this loop.
      int unread = 0;
      if (!connection.awaiting && ioctl(fd, FIONREAD, &unread) == 0 && unread > 0) continue;
      if (!connection.heard && now - connection.lastActive < kFirstBytesGrace) continue;
      std::optional<Response> late;
      if (connection.awaiting) {
        late = service_.answerLate(connection.pending, logTarget());
        // Its answer is in the mailbox already: it is about to be sent, not waiting.
        if (!late) continue;
        appendResponse(connection.out, *late, false, !connection.awaitingHead, connection.awaitingHeaders);
        // One try to tell the client; the newcomer does not wait for a slow one.
        writeOut(fd, connection);
      }
      service_.metrics().countShed();
      closeConnection(fd);
      return true;
    }
    return false;
  }

  // With nothing to shed here yet (requests still unread, or held by other workers), lets the newcomer
  // in over the cap and owes a shed, which the first worker able to shed pays; false when too many are
  // owed already, so the overshoot stays within the descriptors kept spare.
  bool oweShed() {
    if (shared_.shedsOwed.fetch_add(1) >= kMaxShedsOwed) {
      shared_.shedsOwed.fetch_sub(1);
      return false;
    }
    for (Worker* worker : shared_.workers) {
      if (worker != this) worker->mailbox_->wake();
    }
    return true;
  }

  void payOwedSheds() {
    std::size_t owed = shared_.shedsOwed.load();
    while (owed > 0) {
      if (!shared_.shedsOwed.compare_exchange_weak(owed, owed - 1)) continue;
      if (!shedOneWaiting()) {
        shared_.shedsOwed.fetch_add(1);
        return;
      }
      owed = shared_.shedsOwed.load();
    }
  }

  // Over the output cap: closes the connections whose output has waited longest for their peer, until
  // the total is under the cap or no such connection is left here.
  void shedSlowReaders() {
    std::vector<std::pair<double, int>> stalled;
    for (auto& [fd, connection] : connections_) {
      if (connection.stalledSince > 0) stalled.push_back({connection.stalledSince, fd});
    }
    std::sort(stalled.begin(), stalled.end());
    for (auto [since, fd] : stalled) {
      if (shared_.outputBytes.load(std::memory_order_relaxed) <= options_.maxOutputBytes) break;
      service_.metrics().countSlowReaderClosed();
      closeConnection(fd);
    }
  }

  void onWake() {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t n = read(mailbox_->eventFd, &count, sizeof count);
    if (stopRequested_) beginDrain();
    std::vector<Finished> finished;
    {
      std::lock_guard lock(mailbox_->mutex);
      finished.swap(mailbox_->items);
    }
    for (Finished& f : finished) {
      auto it = connections_.find(f.fd);
      // The connection may have closed (and its descriptor been reused) while the store worked.
      if (it == connections_.end() || it->second.id != f.connection || !it->second.awaiting) continue;
      log_ += f.logLine;
      answerAwaited(f.fd, it->second, f.response);
    }
  }

  // Sends the answer to the request the connection waited on and takes up the requests behind it.
  void answerAwaited(int fd, Connection& connection, const Response& response) {
    connection.awaiting = false;
    connection.pending = {};
    bool keepAlive = connection.awaitingKeepAlive && !draining_;
    appendResponse(connection.out, response, keepAlive, !connection.awaitingHead, connection.awaitingHeaders);
    if (!keepAlive) {
      connection.closeAfterWrite = true;
      connection.in.clear();
    }
    // Requests held back behind the answered one start their clocks now.
    connection.requestStarted = secondsNow();
    serve(fd, connection);
  }

  void beginDrain() {
    if (draining_) return;
    draining_ = true;
    drainDeadline_ = secondsNow() + options_.drainSeconds;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
    // Idle keep-alive connections have nothing in flight; the rest close once answered.
    std::vector<int> idle;
    for (auto& [fd, connection] : connections_) {
      if (connection.idle()) idle.push_back(fd);
    }
    for (int fd : idle) closeConnection(fd);
  }

  // Closes idle keep-alive connections, answers 408 to requests past their deadline, and 503 to
  // requests whose store has not answered by their deadline (a write behind a locked database).
  void sweep(double now) {
    std::vector<int> idle;
    std::vector<int> late;
    std::vector<int> unanswered;
    for (auto& [fd, connection] : connections_) {
      if (connection.awaiting) {
        if (now > connection.awaitDeadline) unanswered.push_back(fd);
        continue;
      }
      // Requests held behind a file still being sent are not late: their clocks start when it is out.
      if (!connection.in.empty() && !connection.file && now - connection.requestStarted > options_.requestSeconds) {
        late.push_back(fd);
      } else if (connection.in.empty() && now - connection.lastActive > options_.idleSeconds) {
        idle.push_back(fd);
      }
    }
    for (int fd : idle) closeConnection(fd);
    for (int fd : unanswered) {
      auto it = connections_.find(fd);
      if (it == connections_.end()) continue;
      // Promises nothing, as for a failed store: the game sends the write again.
      std::optional<Response> response = service_.answerLate(it->second.pending, logTarget());
      if (response) answerAwaited(fd, it->second, *response);
    }
    for (int fd : late) {
      auto it = connections_.find(fd);
      // Shedding for the output cap may have closed it already.
      if (it == connections_.end()) continue;
      Connection& connection = it->second;
      Response response = service_.refuseUnreadable(408, "request not complete in time", connection.address,
                                                    now - connection.requestStarted, logTarget());
      appendResponse(connection.out, response, false, true);
      connection.in.clear();
      connection.closeAfterWrite = true;
      // One try to tell the client; a peer too slow to take it is not waited for.
      if (writeOut(fd, connection)) closeConnection(fd);
    }
  }

  // Frees a buffer and counts its memory toward giving memory back to the system.
  void release(std::string& buffer) {
    shared_.releasedBytes.fetch_add(buffer.capacity(), std::memory_order_relaxed);
    std::string().swap(buffer);
  }

  // Once an attack ends its connections' buffers are freed, but the allocator keeps the pages for
  // reuse; hand them back so the memory an attack took does not stay resident. Only once the
  // connections have fallen to half their peak since the last time (the walk over the heap holds the
  // allocator's locks, which under a flood of reconnections stalls every worker for up to a second),
  // after enough was freed to be worth it, at most once a second, by one worker.
  void giveBackMemory(double now) {
    if (shared_.releasedBytes.load(std::memory_order_relaxed) < kTrimBytes) return;
    std::size_t open = shared_.connections.load(std::memory_order_relaxed);
    if (open * 2 > shared_.connectionsPeak.load(std::memory_order_relaxed)) return;
    double last = shared_.lastTrim.load();
    if (now - last < 1 || !shared_.lastTrim.compare_exchange_strong(last, now)) return;
    shared_.releasedBytes = 0;
    shared_.connectionsPeak = open;
    malloc_trim(0);
  }

  void closeConnection(int fd) {
    auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    release(it->second.in);
    release(it->second.out);
    shared_.releasedBytes.fetch_add(sizeof(Connection), std::memory_order_relaxed);
    shared_.outputBytes.fetch_sub(it->second.counted, std::memory_order_relaxed);
    shared_.connections.fetch_sub(1, std::memory_order_relaxed);
    service_.metrics().connectionClosed();
    byActivity_.erase(it->second.activity);
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    connections_.erase(it);
  }

  void onEvent(int fd, std::uint32_t events) {
    auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    Connection& connection = it->second;
    connection.lastActive = secondsNow();
    byActivity_.splice(byActivity_.end(), byActivity_, connection.activity);
    if (events & (EPOLLERR | EPOLLHUP)) {
      closeConnection(fd);
      return;
    }
    if (events & (EPOLLIN | EPOLLRDHUP)) {
      bool wasEmpty = connection.in.empty();
      bool open = readIn(fd, connection);
      connection.heard = connection.heard || !connection.in.empty();
      if (wasEmpty && !connection.in.empty()) connection.requestStarted = connection.lastActive;
      if (!open) {
        connection.peerClosed = true;
        connection.closeAfterWrite = true;
      }
    }
    if (connection.proxyHeaderDue && !readProxyHeader(connection)) {
      closeConnection(fd);
      return;
    }
    if (connection.proxyHeaderDue) return;
    serve(fd, connection);
  }

  // Takes the client's address from the PROXY header opening a trusted peer's connection; false when
  // what opens it is not one (the connection is closed unanswered: the proxy is misconfigured, or the
  // peer is not the proxy it seems). From any other peer a header is left in place, for the HTTP parser
  // to refuse.
  bool readProxyHeader(Connection& connection) {
    if (connection.in.empty()) return !connection.peerClosed;
    if (!connection.trusted) {
      if (looksLikeProxyHeader(connection.in)) {
        ignoredForwarding().report("rankd: PROXY header from untrusted peer " + connection.address + " ignored");
      }
      connection.proxyHeaderDue = false;
      return true;
    }
    ProxyHeader header = parseProxyHeader(connection.in);
    if (header.status == ProxyHeaderStatus::malformed ||
        (header.status == ProxyHeaderStatus::incomplete && connection.peerClosed)) {
      ignoredForwarding().report("rankd: no valid PROXY header from trusted peer " + connection.address +
                                 "; connection closed");
      return false;
    }
    if (header.status == ProxyHeaderStatus::incomplete) return true;
    if (header.source) connection.address = *header.source;
    connection.in.erase(0, header.consumed);
    connection.proxyHeaderDue = false;
    return true;
  }

  // The address a request is counted and logged under: X-Forwarded-For read only from a trusted peer,
  // and only when no PROXY header named the client already. A forwarded address is kept in `storage`.
  std::string_view clientOf(const Connection& connection, const ParsedRequest& parsed, std::string& storage) {
    bool forwarded = !parsed.forwardedFor.empty() || parsed.forwardedForRepeated;
    if (!forwarded || options_.proxyProtocol) return connection.address;
    if (!connection.trusted) {
      ignoredForwarding().report("rankd: X-Forwarded-For from untrusted peer " + connection.address + " ignored");
      return connection.address;
    }
    if (parsed.forwardedForRepeated) return connection.address;
    storage = forwardedClient(connection.address, parsed.forwardedFor, options_.trustedProxies);
    return storage;
  }

  // Answers what can be answered and sends it; requests held back while output was pending are taken
  // up as soon as it drains.
  void serve(int fd, Connection& connection) {
    for (;;) {
      std::size_t before = connection.in.size();
      // Requests held back by a full output buffer or a file being sent may be all that is left: the
      // client has sent everything, so no read will wake us for them once the output drains below.
      bool heldBack = connection.out.size() - connection.outSent > kMaxPendingOutput || connection.file;
      processRequests(fd, connection);
      if (!writeOut(fd, connection)) return;
      bool progressed = connection.in.size() != before;
      if (connection.awaiting || connection.sending() || connection.in.empty()) break;
      // Only the start of a request is left: its next bytes will wake us.
      if (!progressed && !heldBack) break;
    }
  }

  // Reads what is available, up to one request of the largest size; false when the peer closed its
  // side or the socket failed. Pipelined requests beyond that wait in the kernel, not in our memory.
  // A read that comes back short ends the pass: the socket is watched level-triggered, so whatever
  // arrives after it (the peer's close included) wakes us again, and the read that would only answer
  // EAGAIN, once per request, is not made.
  bool readIn(int fd, Connection& connection) {
    char buffer[16384];
    const std::size_t limit = options_.maxHead + service_.limits().maxBody;
    for (;;) {
      if (connection.in.size() >= limit) return true;
      std::size_t wanted = std::min(sizeof buffer, limit - connection.in.size());
      ssize_t n = recv(fd, buffer, wanted, 0);
      if (n > 0) {
        connection.in.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < wanted) return true;
        continue;
      }
      if (n == 0) return false;
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
  }

  std::string* logTarget() { return options_.logFd >= 0 ? &log_ : nullptr; }

  void processRequests(int fd, Connection& connection) {
    std::size_t offset = 0;
    for (;;) {
      if (connection.awaiting || connection.file) break;
      if (connection.out.size() - connection.outSent > kMaxPendingOutput) break;
      std::string_view input = std::string_view(connection.in).substr(offset);
      if (input.empty()) break;
      ParsedRequest parsed;
      ParseResult result = parseRequest(input, options_.maxHead, service_.limits().maxBody, parsed);
      if (result.status == ParseStatus::incomplete) {
        // The client waits for leave to send its body (or for a refusal, which the head would have had).
        if (result.continueWanted && !connection.continueSent) {
          connection.out += "HTTP/1.1 100 Continue\r\n\r\n";
          connection.continueSent = true;
        }
        break;
      }
      if (result.status == ParseStatus::error) {
        // The framing is lost, so nothing after this point can be read: answer and close.
        Response response = service_.refuseUnreadable(result.errorStatus, result.error, connection.address,
                                                      secondsNow() - connection.requestStarted, logTarget());
        appendResponse(connection.out, response, false, true);
        connection.closeAfterWrite = true;
        offset = connection.in.size();
        break;
      }
      bool head = parsed.method == "HEAD";
      std::string forwarded;
      Request request{parsed.method, parsed.target, parsed.body, parsed.contentType,
                      clientOf(connection, parsed, forwarded)};
      offset += parsed.consumed;
      connection.continueSent = false;
      bool keepAlive = parsed.keepAlive && !draining_;
      Route route = routeOf(parsed.target);
      if (route == Route::unknown && files_) {
        // A file, a whole answer of its own: requests behind it wait until it is sent.
        answerWithFile(connection, parsed, request, keepAlive);
        if (!keepAlive) offset = connection.in.size();
        break;
      }
      std::string cors = isMessage(route) ? options_.cors.answerHeaders(parsed.origin) : std::string();
      std::optional<Response> preflight;
      if (parsed.method == "OPTIONS") {
        preflight = options_.cors.preflight(route, parsed.origin, parsed.corsRequestMethod);
        if (preflight) service_.finish(request.method, request.target, request.clientAddress, *preflight, 0, logTarget());
      }
      std::variant<Response, Service::Pending> handled =
          preflight ? std::variant<Response, Service::Pending>(std::move(*preflight))
                    : service_.handleAsync(request, logTarget(),
                                           [mailbox = mailbox_, fd, id = connection.id](Response answer, std::string line) {
                                             mailbox->post({fd, id, std::move(answer), std::move(line)});
                                           });
      if (auto* pending = std::get_if<Service::Pending>(&handled)) {
        connection.awaiting = true;
        connection.awaitingKeepAlive = parsed.keepAlive;
        connection.awaitingHead = head;
        connection.awaitingHeaders = std::move(cors);
        connection.pending = std::move(*pending);
        connection.awaitDeadline = connection.requestStarted + options_.requestSeconds;
        break;
      }
      appendResponse(connection.out, std::get<Response>(handled), keepAlive, !head, preflight ? "" : cors);
      if (!keepAlive) {
        connection.closeAfterWrite = true;
        offset = connection.in.size();
        break;
      }
    }
    connection.in.erase(0, offset);
    // What is left is the start of the next request: its deadline runs from now.
    if (offset > 0 && !connection.in.empty()) connection.requestStarted = secondsNow();
    if (connection.in.empty() && connection.in.capacity() > kKeptBufferBytes) release(connection.in);
  }

  // Answers a request for a file of the web root: the head goes to `out`, the body follows from the
  // file once `out` is sent. Counted, logged and rate-limited per network like the messages.
  void answerWithFile(Connection& connection, const ParsedRequest& parsed, const Request& request, bool keepAlive) {
    double started = secondsNow();
    FileAnswer answer;
    if (!service_.allowAddress(request.clientAddress)) {
      answer.response.status = 429;
      answer.response.body = failureBody("too many requests");
    } else {
      answer = files_->answer(parsed.method, parsed.target, parsed.acceptEncoding, parsed.ifNoneMatch);
    }
    bool body = parsed.method != "HEAD";
    bool fromFile = answer.response.status == 200;
    appendResponse(connection.out, answer.response, keepAlive, body && !fromFile, {},
                   fromFile ? std::optional<std::size_t>(answer.length) : std::nullopt);
    if (answer.file && answer.length > 0) {
      connection.file = std::move(answer.file);
      connection.fileOffset = 0;
      connection.fileEnd = static_cast<off_t>(answer.length);
    }
    if (!keepAlive) connection.closeAfterWrite = true;
    service_.finish(request.method, request.target, request.clientAddress, answer.response, secondsNow() - started,
                    logTarget());
  }

  // Sends what is left of a file answer's body once `out` is out; false when the connection failed
  // (or the file was cut short under us: the answer cannot be finished, so the connection closes).
  bool sendFile(int fd, Connection& connection) {
    while (connection.file && connection.outSent == connection.out.size()) {
      std::size_t left = static_cast<std::size_t>(connection.fileEnd - connection.fileOffset);
      ssize_t n = sendfile(fd, connection.file.get(), &connection.fileOffset, std::min<std::size_t>(left, 1u << 20));
      if (n > 0) {
        if (connection.fileOffset >= connection.fileEnd) {
          connection.file = FileDescriptor();
          // Requests held behind it start their clocks now.
          connection.requestStarted = secondsNow();
        }
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      return false;
    }
    return true;
  }

  // Sends pending output; false when the connection was closed.
  bool writeOut(int fd, Connection& connection) {
    while (connection.outSent < connection.out.size()) {
      ssize_t n = send(fd, connection.out.data() + connection.outSent, connection.out.size() - connection.outSent,
                       MSG_NOSIGNAL);
      if (n > 0) {
        connection.outSent += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      closeConnection(fd);
      return false;
    }
    if (!sendFile(fd, connection)) {
      closeConnection(fd);
      return false;
    }
    bool pending = connection.sending();
    if (connection.outSent == connection.out.size()) {
      connection.out.clear();
      connection.outSent = 0;
      // A burst of answers must not leave its buffer behind on a connection that then sits idle.
      if (connection.out.capacity() > kKeptBufferBytes) release(connection.out);
    }
    countOutput(connection, pending);
    if (!pending) {
      // A request still waiting for the store keeps the connection until its answer is out.
      if (!connection.awaiting && (connection.closeAfterWrite || (draining_ && connection.in.empty()))) {
        closeConnection(fd);
        return false;
      }
    }
    // While output waits, stop reading so a client that never reads cannot grow our buffers; after
    // the peer closed, or while a waiting request holds a full input buffer, do not listen at all
    // (level-triggered readiness would spin).
    std::uint32_t interest = EPOLLIN | EPOLLRDHUP;
    bool inputFull = connection.in.size() >= options_.maxHead + service_.limits().maxBody;
    if (pending) {
      interest = EPOLLOUT;
    } else if (connection.peerClosed || (connection.awaiting && inputFull)) {
      interest = 0;
    }
    if (interest != connection.interest) {
      connection.interest = interest;
      epoll_event event{};
      event.events = interest;
      event.data.u64 = static_cast<std::uint64_t>(fd);
      epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &event);
    }
    if (shared_.outputBytes.load(std::memory_order_relaxed) > options_.maxOutputBytes) {
      shedSlowReaders();
      if (connections_.find(fd) == connections_.end()) return false;
    }
    return true;
  }

  // Brings the shared output total up to date with the memory this connection's output holds.
  void countOutput(Connection& connection, bool pending) {
    std::size_t held = connection.out.capacity();
    if (held > connection.counted) {
      std::size_t total = shared_.outputBytes.fetch_add(held - connection.counted, std::memory_order_relaxed) +
                          (held - connection.counted);
      std::size_t peak = shared_.outputPeak.load(std::memory_order_relaxed);
      while (total > peak && !shared_.outputPeak.compare_exchange_weak(peak, total, std::memory_order_relaxed)) {
      }
    } else {
      shared_.outputBytes.fetch_sub(connection.counted - held, std::memory_order_relaxed);
    }
    connection.counted = held;
    if (!pending) {
      connection.stalledSince = 0;
    } else if (connection.stalledSince == 0) {
      connection.stalledSince = secondsNow();
    }
  }

  void flushLog() {
    std::size_t done = 0;
    while (done < log_.size()) {
      ssize_t n = write(options_.logFd, log_.data() + done, log_.size() - done);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    log_.clear();
  }

  Service& service_;
  const ServerOptions& options_;
  // Null without a web root.
  const StaticFiles* files_;
  int listenFd_;
  Shared& shared_;
  int epollFd_ = -1;
  // Shared with completions still running in the store, which may outlive this worker.
  std::shared_ptr<Mailbox> mailbox_;
  std::atomic<bool> stopRequested_{false};
  bool draining_ = false;
  double drainDeadline_ = 0;
  // When not 0, accepting is paused until this time.
  double acceptPausedUntil_ = 0;
  std::uint64_t lastConnectionId_ = 0;
  std::unordered_map<int, Connection> connections_;
  // Descriptors from the least to the most recently active.
  std::list<int> byActivity_;
  std::string log_;
};

HttpServer::HttpServer(Service& service, ServerOptions options) : service_(service), options_(std::move(options)) {}

HttpServer::~HttpServer() { stop(); }

bool HttpServer::start(std::string& error) {
  if (!options_.webRoot.empty()) {
    files_ = std::make_unique<StaticFiles>(options_.webRoot);
    if (!files_->error().empty()) {
      error = files_->error();
      return false;
    }
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  std::string port = std::to_string(options_.port);
  if (int rc = getaddrinfo(options_.host.c_str(), port.c_str(), &hints, &found); rc != 0) {
    error = "cannot resolve " + options_.host + ": " + gai_strerror(rc);
    return false;
  }
  for (addrinfo* a = found; a && listenFd_ < 0; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 4096) == 0) {
      listenFd_ = fd;
    } else {
      error = "cannot listen on " + options_.host + ":" + port + ": " + std::strerror(errno);
      close(fd);
    }
  }
  freeaddrinfo(found);
  if (listenFd_ < 0) {
    if (error.empty()) error = "cannot listen on " + options_.host + ":" + port;
    return false;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                            : reinterpret_cast<sockaddr_in&>(bound).sin_port);
  unsigned count = options_.workers ? options_.workers : std::max(1u, std::thread::hardware_concurrency());
  // Descriptors beyond connections: the listener, epoll and event fds, the store's files, the log.
  rlimit files{};
  std::size_t fileLimit = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                              ? static_cast<std::size_t>(files.rlim_cur)
                              : SIZE_MAX;
  std::size_t reserved = 64 + 2 * static_cast<std::size_t>(count);
  shared_.connectionCap = std::min(options_.maxConnections, fileLimit > reserved ? fileLimit - reserved : 1);
  for (unsigned i = 0; i < count; ++i) {
    workers_.push_back(std::make_unique<Worker>(service_, options_, files_.get(), listenFd_, shared_));
  }
  for (auto& worker : workers_) shared_.workers.push_back(worker.get());
  for (auto& worker : workers_) threads_.emplace_back([w = worker.get()] { w->run(); });
  return true;
}

void HttpServer::stop() {
  for (auto& worker : workers_) worker->requestStop();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  workers_.clear();
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
}

}  // namespace rankd
