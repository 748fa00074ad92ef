#include "test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <hiredis/hiredis.h>

#include "server/redis_store.h"
#include "server/sqlite_store.h"

namespace rankd::test {

int connectLoopback(std::uint16_t port, const std::string& source) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &local.sin_addr);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  // The 10 seconds apply to each recv, not to the whole exchange, and keep a silent server from
  // hanging the test.
  timeval timeout{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return fd;
}

std::string rawExchange(std::uint16_t port, const std::string& bytes, const std::string& source) {
  int fd = connectLoopback(port, source);
  if (fd < 0) return "";
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // Without MSG_NOSIGNAL, a server that closes early would kill the test process with SIGPIPE. A
    // failed send only ends the sending: whatever was answered by then is still read below.
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string answer;
  char buffer[8192];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return answer;
}

Reply parseReply(const std::string& answer) {
  Reply reply;
  // "HTTP/1.1 " is 9 characters long, so the three status digits sit at 9 to 11 and 12 is the
  // shortest usable text.
  if (answer.size() < 12 || !answer.starts_with("HTTP/1.1 ")) return reply;
  reply.status = std::stoi(answer.substr(9, 3));
  std::size_t bodyStart = answer.find("\r\n\r\n");
  if (bodyStart != std::string::npos) reply.body = answer.substr(bodyStart + 4);
  return reply;
}

Reply request(std::uint16_t port, const std::string& method, const std::string& path, const std::string& body,
              const std::string& contentType, const std::string& source) {
  // rawExchange reads until the server closes; on a connection kept alive it would sit out the
  // receive timeout.
  std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  if (method == "POST") {
    // No space follows the colon because `contentType` brings its own, which lets a test choose
    // the exact bytes there.
    text += "Content-Type:" + contentType + "\r\nAccept: application/json\r\n";
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  text += "\r\n" + body;
  return parseReply(rawExchange(port, text, source));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::uint16_t freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0, so the kernel assigns an unused port, which getsockname then writes into
  // `address`.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

TempDir::TempDir() {
  // The process id separates test binaries running at once, the counter separates objects within
  // one process.
  static std::atomic<int> counter{0};
  path_ = (std::filesystem::temp_directory_path() /
           ("rankd-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
              .string();
  // An earlier process with the same id may have left a directory behind.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The overload taking an error code reports a failed removal without throwing, which would end
  // the process from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

RedisServer::RedisServer() {
  if (std::system("command -v redis-server >/dev/null 2>&1") != 0) return;
  port_ = freePort();
  pid_t pid = fork();
  if (pid == 0) {
    std::string port = std::to_string(port_);
    // Its start-up banner would bury the test output.
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execlp("redis-server", "redis-server", "--port", port.c_str(), "--bind", "127.0.0.1", "--save", "",
           "--appendonly", "no", "--dir", dir_.path().c_str(), "--loglevel", "warning", nullptr);
    // Reached only when exec fails. _exit skips the exit handlers and stream buffers the child
    // copied from the test process.
    _exit(127);
  }
  pid_ = pid;
  // Up to 200 tries with 10 ms pauses give the server about 2 seconds when connections are refused
  // at once.
  for (int attempt = 0; attempt < 200; ++attempt) {
    timeval timeout{1, 0};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", port_, timeout);
    bool up = c && !c->err;
    if (c) redisFree(c);
    if (up) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Reaping the child leaves no zombie, and -1 makes running() false and the destructor do
  // nothing.
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void RedisServer::pause() { kill(pid_, SIGSTOP); }

void RedisServer::resume() { kill(pid_, SIGCONT); }

RedisServer::~RedisServer() {
  if (pid_ <= 0) return;
  // A stopped process would hold SIGTERM until it runs again.
  kill(pid_, SIGCONT);
  kill(pid_, SIGTERM);
  // Waits for the exit because dir_ is destroyed right after this body, and the server works in
  // that directory.
  waitpid(pid_, nullptr, 0);
}

std::string backendName(Backend backend) { return backend == Backend::sqlite ? "sqlite" : "redis"; }

ServerOptions HarnessOptions::defaultServer() {
  ServerOptions options;
  options.workers = 2;
  options.logFd = -1;
  return options;
}

Harness::Harness(Backend backend, RedisServer* redis, double deviceRate, double deviceBurst, double addressRate,
                 double addressBurst, Limits limits, std::string redisPrefix, double topCacheSeconds)
    : Harness(backend, redis,
              HarnessOptions{deviceRate, deviceBurst, addressRate, addressBurst, limits, std::move(redisPrefix),
                             topCacheSeconds}) {}

Harness::Harness(Backend backend, RedisServer* redis, HarnessOptions options) {
  if (backend == Backend::sqlite) {
    store_ = std::make_unique<SqliteStore>(dbPath());
  } else {
    // A fresh prefix per harness keeps tests sharing one redis-server apart.
    static std::atomic<int> counter{0};
    std::string prefix = options.redisPrefix;
    if (prefix.empty()) prefix = "t" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ":";
    std::uint16_t port = options.redisPort ? options.redisPort : redis->port();
    auto redisStore = std::make_unique<RedisStore>("127.0.0.1", port, prefix, options.topCacheSeconds,
                                                   options.redisTimeoutSeconds);
    std::string error;
    if (!redisStore->connect(error)) throw std::runtime_error(error);
    store_ = std::move(redisStore);
  }
  auto clock = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
  perAddress_ = std::make_unique<RateLimiter>(options.addressRate, options.addressBurst, clock);
  perDevice_ = std::make_unique<RateLimiter>(options.deviceRate, options.deviceBurst, clock);
  service_ = std::make_unique<Service>(*store_, *perAddress_, *perDevice_, metrics_, options.limits);
  options.server.port = 0;
  server_ = std::make_unique<HttpServer>(*service_, options.server);
  std::string error;
  if (!server_->start(error)) throw std::runtime_error(error);
}

// Left to themselves, members are destroyed in reverse order of declaration, which would take
// service_ before store_; hence the explicit reset.
Harness::~Harness() {
  server_->stop();
  // The store may still finish a write whose answer runs through the service: it goes first.
  store_.reset();
}

Reply Harness::registerDevice(const std::string& device, const std::string& name) {
  nlohmann::json body{{"deviceID", device}, {"so", "iPhone"}, {"locate", "ES"}, {"username", name}};
  return request(port(), "POST", "/quobs/device/register", body.dump());
}

Reply Harness::submit(const std::string& device, const std::string& name, int mode, long long record) {
  nlohmann::json body{{"record", record}, {"user", name}, {"mode", mode}, {"deviceID", device}};
  return request(port(), "POST", "/quobs/record/json/new/", body.dump());
}

// Mode 0 asks for "time", any other for "move": mode 1 and device "a b" give
// /quobs/records/move/json/10/a%20b.
Reply Harness::topTen(int mode, const std::string& device) {
  return request(port(), "GET", std::string("/quobs/records/") + (mode == 0 ? "time" : "move") + "/json/10/" +
                                    percentEncode(device));
}

std::string percentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Works byte by byte, so a UTF-8 "ñ" becomes %C3%B1. The bytes must be unsigned: a negative
  // value would break both isalnum and the index into kHex.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace rankd::test
