// The HTTP client of a build with no network transport yet (the browser's): served origins are
// answered in process, from pump() on the game's thread (a page has no threads for them), and every
// other request completes as a network error, so the game behaves as on a machine with no network.

#include <deque>
#include <iostream>

#include "engine/core/recent_log.h"
#include "engine/net/http_client.h"
#include "engine/net/http_rules.h"

namespace engine {

struct HttpClient::Impl {
  struct Waiting {
    RequestId id = 0;
    std::function<void(const HttpResponse&)> done;
    HttpRequest request;
    // The origin's handler; empty when nothing serves the address.
    HttpHandler handler;
    // Why the request was refused before it was sent, if it was.
    std::string refused;
  };
  std::deque<Waiting> waiting;
  std::vector<std::pair<std::string, HttpHandler>> served;
  RequestId nextId = 1;
  RecentLog<SentRequest> sent{HttpClient::kKeptRequests};
  std::function<double()> clock;
  std::function<void(std::string_view)> log;
  bool pumping = false;

  void say(const std::string& line) const {
    if (log) log(line);
    else std::cerr << line << '\n';
  }

  // What the desktop's client answers for the request: the handler's answer, within the size
  // limit and parsed as asked, or the network error of an address no one answers.
  HttpResponse answer(const Waiting& w) const {
    HttpResponse response;
    if (!w.handler) {
      response.networkError = true;
      response.error = w.refused.empty() ? "no network in this build" : "refused: " + w.refused;
      say("http: " + response.error);
      return response;
    }
    response = w.handler(w.request);
    const std::size_t limit = w.request.maxAnswerBytes > 0 ? w.request.maxAnswerBytes : HttpClient::kMaxAnswerBytes;
    if (response.body.size() > limit) {
      response = {};
      response.networkError = true;
      response.error = "answer larger than " + std::to_string(limit) + " bytes";
      return response;
    }
    if (w.request.jsonMaxDepth > 0 && !response.networkError) {
      std::string why;
      response.json = parseJson(response.body, &why, w.request.jsonMaxDepth);
      if (!response.json) {
        response.error = "answer " + why;
        say("http: " + response.error);
      }
    }
    return response;
  }
};

HttpClient::HttpClient(std::function<double()> clock, std::function<void(std::string_view)> log)
    : impl_(std::make_unique<Impl>()) {
  impl_->clock = std::move(clock);
  impl_->log = std::move(log);
}

HttpClient::~HttpClient() = default;

RequestId HttpClient::request(const Owner& owner, HttpRequest request, std::function<void(const HttpResponse&)> done) {
  Impl& d = *impl_;
  if (done) done = whileAlive(owner, std::move(done));
  Impl::Waiting w{d.nextId++, std::move(done), std::move(request), {}, {}};
  for (const auto& [origin, handler] : d.served)
    if (addressUnder(w.request.url, origin)) w.handler = handler;
  if (!w.handler) w.refused = refusal(w.request);
  if (w.refused.empty())
    d.sent.add({d.clock ? d.clock() : 0.0, w.request.method, w.request.url, w.request.headers, w.request.body});
  d.waiting.push_back(std::move(w));
  return d.waiting.back().id;
}

bool HttpClient::cancel(RequestId id) {
  auto& waiting = impl_->waiting;
  for (auto it = waiting.begin(); it != waiting.end(); ++it) {
    if (it->id == id) {
      waiting.erase(it);
      return true;
    }
  }
  return false;
}

void HttpClient::pump(int) {
  Impl& d = *impl_;
  // As with the network: completions run in order, and those a completion causes wait a pump.
  if (d.pumping) return;
  d.pumping = true;
  for (std::size_t due = d.waiting.size(); due > 0 && !d.waiting.empty(); --due) {
    Impl::Waiting next = std::move(d.waiting.front());
    d.waiting.pop_front();
    const HttpResponse response = d.answer(next);
    if (next.done) next.done(response);
  }
  d.pumping = false;
}

bool HttpClient::drain(int) {
  pump();
  return inFlight() == 0;
}

std::size_t HttpClient::inFlight() const { return impl_->waiting.size(); }

const std::vector<SentRequest>& HttpClient::sent() const { return impl_->sent.entries(); }

void HttpClient::serve(std::string origin, HttpHandler handler) {
  impl_->served.emplace_back(std::move(origin), std::move(handler));
}

// Requests already waiting keep the handler they were given: answered in order, as the desktop's
// worker would have answered them before the stop.
void HttpClient::stopServing(const std::string& origin) {
  auto& list = impl_->served;
  for (auto it = list.begin(); it != list.end();) it = it->first == origin ? list.erase(it) : it + 1;
}

}  // namespace engine
