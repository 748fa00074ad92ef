#include "game/net/embedded_ranking.h"

#include "server/log.h"
#include "server/metrics.h"
#include "server/rate_limiter.h"
#include "server/service.h"
#include "server/sqlite_store.h"

namespace quobs {

namespace {

// A handful of players: a small page cache is plenty.
constexpr std::size_t kCacheBytes = 512 * 1024;

}  // namespace

EmbeddedRanking::EmbeddedRanking(engine::HttpClient& http, std::filesystem::path file)
    : http_(http), file_(std::move(file)) {
  http_.serve(kOrigin, [this](const engine::HttpRequest& request) { return answer(request); });
}

EmbeddedRanking::~EmbeddedRanking() {
  // No call may run once the service and store below are gone.
  http_.stopServing(kOrigin);
}

bool EmbeddedRanking::open() {
  if (service_) return true;
  std::error_code ignored;
  std::filesystem::create_directories(file_.parent_path(), ignored);
  auto store = std::make_unique<rankd::SqliteStore>(file_.string(), kCacheBytes);
  if (!store->ok()) {
    // Tried again at the next request: the directory may become writable.
    rankd::logMessage("ranking: " + store->error());
    return false;
  }
  store_ = std::move(store);
  // Rate limits guard a public service from the crowd; here every request is the player's own.
  const rankd::RateLimiter::Clock never = [] { return 0.0; };
  perAddress_ = std::make_unique<rankd::RateLimiter>(0, 0, never, 1);
  perDevice_ = std::make_unique<rankd::RateLimiter>(0, 0, never, 1);
  metrics_ = std::make_unique<rankd::Metrics>();
  service_ = std::make_unique<rankd::Service>(*store_, *perAddress_, *perDevice_, *metrics_, rankd::Limits{});
  return true;
}

engine::HttpResponse EmbeddedRanking::answer(const engine::HttpRequest& request) {
  engine::HttpResponse response;
  if (!open()) {
    response.status = 503;
    response.body = rankd::failureBody("store unavailable");
    return response;
  }
  std::string_view target = std::string_view(request.url).substr(std::string_view(kOrigin).size());
  rankd::Request asked;
  asked.method = request.method;
  asked.target = target.empty() ? std::string_view("/") : target;
  asked.body = request.body;
  asked.contentType = request.header("Content-Type");
  asked.clientAddress = "127.0.0.1";
  rankd::Response answered = service_->handle(asked);
  response.status = answered.status;
  response.body = std::move(answered.body);
  return response;
}

}  // namespace quobs
