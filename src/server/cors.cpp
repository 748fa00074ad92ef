#include "server/cors.h"

#include <algorithm>
#include <cctype>

namespace rankd {

namespace {

// What a browser serialises an origin as: a scheme, a host (a name, an IPv4 address or a bracketed
// IPv6 one) and maybe a port; no path, no user, no trailing slash.
bool isOrigin(std::string_view text) {
  std::string_view rest;
  if (text.starts_with("http://")) {
    rest = text.substr(7);
  } else if (text.starts_with("https://")) {
    rest = text.substr(8);
  } else {
    return false;
  }
  if (rest.empty()) return false;
  return std::all_of(rest.begin(), rest.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
  });
}

}  // namespace

bool CorsPolicy::allow(std::string_view origin) {
  std::string lower(origin);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!isOrigin(lower)) return false;
  origins_.push_back(std::move(lower));
  return true;
}

bool CorsPolicy::listed(std::string_view origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

std::string CorsPolicy::answerHeaders(std::string_view origin) const {
  if (origins_.empty()) return {};
  std::string headers = "Vary: Origin\r\n";
  if (listed(origin)) headers += "Access-Control-Allow-Origin: " + std::string(origin) + "\r\n";
  return headers;
}

std::optional<Response> CorsPolicy::preflight(Route route, std::string_view origin,
                                              std::string_view requestedMethod) const {
  if (!isMessage(route) || requestedMethod.empty() || !listed(origin)) return std::nullopt;
  Response response;
  response.status = 204;
  response.route = route;
  response.contentType.clear();
  // The methods of the route and the headers the game sends (its JSON Content-Type is not one a
  // browser sends across origins unasked). Ten minutes is within every browser's own cap.
  response.headers = answerHeaders(origin) + "Access-Control-Allow-Methods: " +
                     (route == Route::topTen ? "GET, HEAD" : "POST") +
                     "\r\nAccess-Control-Allow-Headers: Content-Type, Accept\r\nAccess-Control-Max-Age: 600\r\n";
  return response;
}

}  // namespace rankd
