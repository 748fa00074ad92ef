#include "game/net/embedded_ranking.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include "server/log.h"
#include "server/metrics.h"
#include "server/rate_limiter.h"
#include "server/service.h"
#include "server/sqlite_store.h"

namespace quobs {

namespace {

// A handful of players: a small page cache is plenty.
constexpr std::size_t kCacheBytes = 256 * 1024;

// Holds an exclusive lock on a file beside the ranking for as long as it lives, so the games of every
// profile here take their turns at the ranking one request at a time.
class TurnLock {
 public:
  explicit TurnLock(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~TurnLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  TurnLock(const TurnLock&) = delete;
  TurnLock& operator=(const TurnLock&) = delete;

 private:
  int fd_;
};

}  // namespace

// The open store and the service over it, with a connection of its own that tells whether another
// game wrote the file since this one last looked.
struct EmbeddedRanking::Open {
  explicit Open(const std::filesystem::path& file)
      : store(file.string(), kCacheBytes),
        perAddress(0, 0, never, 1),
        perDevice(0, 0, never, 1),
        service(store, perAddress, perDevice, metrics, rankd::Limits{}) {
    if (store.ok() && sqlite3_open_v2(file.c_str(), &watch, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(watch);
      watch = nullptr;
    }
  }
  ~Open() { sqlite3_close(watch); }

  // PRAGMA data_version changes on this connection whenever another connection commits: this
  // store's own writer, or another process. -1 when it cannot be read.
  long long dataVersion() const {
    sqlite3_stmt* statement = nullptr;
    long long version = -1;
    if (watch && sqlite3_prepare_v2(watch, "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      version = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return version;
  }

  // Rate limits guard a public service from the crowd; here every request is a player's own.
  static double never() { return 0.0; }

  rankd::SqliteStore store;
  rankd::RateLimiter perAddress;
  rankd::RateLimiter perDevice;
  rankd::Metrics metrics;
  rankd::Service service;
  sqlite3* watch = nullptr;
  // The data version after this game's last request.
  long long seen = -1;
};

EmbeddedRanking::EmbeddedRanking(engine::HttpClient& http, std::filesystem::path file)
    : http_(http), file_(std::move(file)) {
  http_.serve(kOrigin, [this](const engine::HttpRequest& request) { return answer(request); });
}

EmbeddedRanking::~EmbeddedRanking() {
  // No call may run once this object is gone.
  http_.stopServing(kOrigin);
}

engine::HttpResponse EmbeddedRanking::answer(const engine::HttpRequest& request) {
  engine::HttpResponse response;
  std::error_code ignored;
  std::filesystem::create_directories(file_.parent_path(), ignored);
  // The games of other profiles may write the same file between two requests of this one: under the
  // lock, a store whose file changed since this game's last request is read afresh.
  TurnLock turn(file_.string() + ".lock");
  if (open_ && (open_->seen < 0 || open_->dataVersion() != open_->seen)) open_.reset();
  if (!open_) {
    open_ = std::make_unique<Open>(file_);
    if (!open_->store.ok()) {
      rankd::logMessage("ranking: " + open_->store.error());
      open_.reset();
      response.status = 503;
      response.body = rankd::failureBody("store unavailable");
      return response;
    }
  }
  std::string_view target = std::string_view(request.url).substr(std::string_view(kOrigin).size());
  rankd::Request asked;
  asked.method = request.method;
  asked.target = target.empty() ? std::string_view("/") : target;
  asked.body = request.body;
  asked.contentType = request.header("Content-Type");
  asked.clientAddress = "127.0.0.1";
  rankd::Response answered = open_->service.handle(asked);
  // This game's own commits change the version too; the lock keeps every other game out until here.
  open_->seen = open_->dataVersion();
  response.status = answered.status;
  response.body = std::move(answered.body);
  return response;
}

}  // namespace quobs
