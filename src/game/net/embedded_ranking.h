#pragma once
// The ranking a game keeps on its own machine when no ranking service is configured: the service
// of quobs-rankd itself (its routes, checks and ranking rules) over its embedded store, in a file
// beside the player's data. It answers the ranking client in process, through an origin the HTTP
// client serves on its worker thread, so nothing listens on a port and nothing leaves the machine.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/net/http_client.h"

namespace rankd {
class Metrics;
class RateLimiter;
class Service;
class SqliteStore;
}  // namespace rankd

namespace quobs {

class EmbeddedRanking {
 public:
  /// The address the ranking client is given in place of a service's.
  static constexpr const char* kOrigin = "embedded://ranking";
  /// The ranking file's name in the documents directory.
  static constexpr const char* kFileName = "ranking.db";

  /// Serves kOrigin on `http` from the store at `file`, opened at the first request (on the HTTP
  /// client's worker, off the frames); `http` must outlive this object.
  EmbeddedRanking(engine::HttpClient& http, std::filesystem::path file);
  /// Stops serving, waiting for a request in progress.
  ~EmbeddedRanking();
  EmbeddedRanking(const EmbeddedRanking&) = delete;
  EmbeddedRanking& operator=(const EmbeddedRanking&) = delete;

 private:
  // One request, as quobs-rankd would answer it; runs on the HTTP client's worker only.
  engine::HttpResponse answer(const engine::HttpRequest& request);
  // Opens the store and the service over it when they are not open yet; false (logged) on failure.
  bool open();

  engine::HttpClient& http_;
  std::filesystem::path file_;
  std::unique_ptr<rankd::SqliteStore> store_;
  std::unique_ptr<rankd::RateLimiter> perAddress_;
  std::unique_ptr<rankd::RateLimiter> perDevice_;
  std::unique_ptr<rankd::Metrics> metrics_;
  std::unique_ptr<rankd::Service> service_;
};

}  // namespace quobs
