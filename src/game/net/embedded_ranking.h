#pragma once
// The ranking a game keeps on its own machine when no ranking service is configured: the service
// of quobs-rankd itself (its routes, checks and ranking rules) over its embedded store, in one file
// that the games of every profile here share. It answers the ranking client in process, through an
// origin the HTTP client serves on its worker thread, so nothing listens on a port and nothing
// leaves the machine.

#include <filesystem>
#include <memory>

#include "engine/net/http_client.h"

namespace quobs {

class EmbeddedRanking {
 public:
  /// The address the ranking client is given in place of a service's.
  static constexpr const char* kOrigin = "embedded://ranking";
  /// The ranking file's name in the player's data directory.
  static constexpr const char* kFileName = "ranking.db";

  /// Serves kOrigin on `http` from the store at `file` (created with its directory when missing),
  /// on the HTTP client's worker, off the frames; `http` must outlive this object.
  EmbeddedRanking(engine::HttpClient& http, std::filesystem::path file);
  /// Stops serving, waiting for a request in progress.
  ~EmbeddedRanking();
  EmbeddedRanking(const EmbeddedRanking&) = delete;
  EmbeddedRanking& operator=(const EmbeddedRanking&) = delete;

 private:
  // One request, as quobs-rankd would answer it; runs on the HTTP client's worker only.
  engine::HttpResponse answer(const engine::HttpRequest& request);

  struct Open;

  engine::HttpClient& http_;
  std::filesystem::path file_;
  // Used only on the HTTP client's worker.
  std::unique_ptr<Open> open_;
};

}  // namespace quobs
