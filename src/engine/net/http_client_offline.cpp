// The HTTP client of a build with no HTTP transport yet (the browser's): every request is logged
// as sent and completes, from pump() like any answer, as a network error, so the game behaves as
// on a machine with no network.

#include <deque>

#include "engine/core/recent_log.h"
#include "engine/net/http_client.h"

namespace engine {

struct HttpClient::Impl {
  struct Ready {
    RequestId id = 0;
    std::function<void(const HttpResponse&)> done;
  };
  std::deque<Ready> ready;
  RequestId nextId = 1;
  RecentLog<SentRequest> sent{HttpClient::kKeptRequests};
  std::function<double()> clock;
  std::function<void(std::string_view)> log;
  bool pumping = false;
};

HttpClient::HttpClient(std::function<double()> clock, std::function<void(std::string_view)> log)
    : impl_(std::make_unique<Impl>()) {
  impl_->clock = std::move(clock);
  impl_->log = std::move(log);
}

HttpClient::~HttpClient() = default;

RequestId HttpClient::request(const Owner& owner, HttpRequest request, std::function<void(const HttpResponse&)> done) {
  Impl& d = *impl_;
  const RequestId id = d.nextId++;
  d.sent.add({d.clock ? d.clock() : 0.0, request.method, request.url, request.headers, request.body});
  if (done) done = whileAlive(owner, std::move(done));
  d.ready.push_back({id, std::move(done)});
  return id;
}

bool HttpClient::cancel(RequestId id) {
  auto& ready = impl_->ready;
  for (auto it = ready.begin(); it != ready.end(); ++it) {
    if (it->id == id) {
      ready.erase(it);
      return true;
    }
  }
  return false;
}

void HttpClient::pump(int) {
  Impl& d = *impl_;
  // As with a transport: completions run in order, and those a completion causes wait a pump.
  if (d.pumping) return;
  d.pumping = true;
  HttpResponse failed;
  failed.networkError = true;
  failed.error = "no network in this build";
  for (std::size_t due = d.ready.size(); due > 0 && !d.ready.empty(); --due) {
    Impl::Ready next = std::move(d.ready.front());
    d.ready.pop_front();
    if (d.log) d.log("http: " + failed.error);
    if (next.done) next.done(failed);
  }
  d.pumping = false;
}

bool HttpClient::drain(int) {
  pump();
  return inFlight() == 0;
}

std::size_t HttpClient::inFlight() const { return impl_->ready.size(); }

const std::vector<SentRequest>& HttpClient::sent() const { return impl_->sent.entries(); }

}  // namespace engine
