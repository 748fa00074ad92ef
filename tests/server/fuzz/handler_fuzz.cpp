// libFuzzer target: the request handler, fed method, path and body split at the first two newlines.
// Every answer on a game route must be a JSON object with a boolean `success`; anything else aborts.
// The same bytes also go to the readers of a proxy's word on the client (PROXY header, X-Forwarded-For).
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/client_address.h"
#include "server/http_parser.h"
#include "server/proxy_protocol.h"
#include "server/service.h"
#include "server/sqlite_store.h"

namespace {

struct Fixture {
  double now = 0;
  rankd::SqliteStore store{":memory:"};
  rankd::RateLimiter perAddress{1000, 1000, [this] { return now; }};
  rankd::RateLimiter perDevice{5, 10, [this] { return now; }};
  rankd::Metrics metrics;
  rankd::Service service{store, perAddress, perDevice, metrics, rankd::Limits{}};
};

void check(const rankd::Response& response, std::string_view path) {
  if (path.starts_with("/metrics")) return;
  nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
  if (!body.is_object() || !body.contains("success") || !body["success"].is_boolean() ||
      (response.status == 200) != body["success"].get<bool>()) {
    std::fprintf(stderr, "bad answer %d: %s\n", response.status, response.body.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture* fixture = new Fixture;
  if (!fixture->store.ok()) std::abort();
  fixture->now += 0.01;
  std::string_view input(reinterpret_cast<const char*>(data), size);

  std::size_t first = input.find('\n');
  std::size_t second = first == std::string_view::npos ? first : input.find('\n', first + 1);
  if (second != std::string_view::npos) {
    rankd::Request request;
    request.method = input.substr(0, first);
    request.target = input.substr(first + 1, second - first - 1);
    request.body = input.substr(second + 1);
    request.contentType = " application/json";
    request.clientAddress = "127.0.0.1";
    check(fixture->service.handle(request), request.target.substr(0, request.target.find('?')));
    // The non-blocking path the HTTP server takes must give the same kind of answer.
    std::promise<rankd::Response> later;
    std::future<rankd::Response> answer = later.get_future();
    auto handled = fixture->service.handleAsync(
        request, nullptr, [&later](rankd::Response r, std::string) { later.set_value(std::move(r)); });
    const rankd::Response* now = std::get_if<rankd::Response>(&handled);
    check(now ? *now : answer.get(), request.target.substr(0, request.target.find('?')));
  }

  // The same bytes as a raw HTTP request exercise the framing.
  rankd::ParsedRequest parsed;
  if (rankd::parseRequest(input, 8192, 4096, parsed).status == rankd::ParseStatus::complete) {
    rankd::Request request{parsed.method, parsed.target, parsed.body, parsed.contentType, "127.0.0.2"};
    check(fixture->service.handle(request), parsed.target.substr(0, parsed.target.find('?')));
  }

  // Whatever a proxy sends, the client it names is an address, within the bytes it sent.
  static const rankd::TrustedProxies proxies = [] {
    rankd::TrustedProxies trusted;
    trusted.add("10.0.0.0/8");
    trusted.add("2001:db8::/32");
    return trusted;
  }();
  rankd::ProxyHeader header = rankd::parseProxyHeader(input);
  if (header.status == rankd::ProxyHeaderStatus::complete && header.consumed > input.size()) std::abort();
  if (header.source && !rankd::parseIpAddress(*header.source)) std::abort();
  if (!rankd::parseIpAddress(rankd::forwardedClient("10.0.0.1", input, proxies))) std::abort();
  return 0;
}
