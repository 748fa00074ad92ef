#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/service.h"

namespace rankd {

/// The origins whose pages may read the game's three messages across origins (`--allow-origin`), and
/// the headers that tell a browser so. Nothing else is shared: no credentials, no other route.
class CorsPolicy {
 public:
  /// Adds an origin, "http://host[:port]" or "https://host[:port]"; false when `origin` is not one.
  bool allow(std::string_view origin);
  bool empty() const { return origins_.empty(); }
  /// Header lines for an answer to a message from a page of `origin` (empty when no Origin was sent):
  /// the origin back when it is listed, and `Vary: Origin` whenever any origin is, since the answer
  /// then depends on who asks.
  std::string answerHeaders(std::string_view origin) const;
  /// The answer to a preflight of `route` (a message) from a listed `origin`; nullopt for a request
  /// that is no preflight or comes from an origin not listed (the service then refuses the method).
  std::optional<Response> preflight(Route route, std::string_view origin, std::string_view requestedMethod) const;

 private:
  bool listed(std::string_view origin) const;

  std::vector<std::string> origins_;
};

}  // namespace rankd
