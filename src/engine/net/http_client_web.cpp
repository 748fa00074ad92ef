// The browser build's HTTP client. Requests go out through the page's fetch (web/http_fetch.js) on
// the game's thread, since a page has no threads for them; their outcomes wait in the page until
// pump() takes them, so completions run from pump() as on the desktop, in the order the answers
// came. Served origins are answered in process from pump(). The rules are the desktop client's: the
// same refusals before sending, the whole-request timeout, the answer's byte limit (announced or
// counted) and JSON depth, and no completion after cancel(), the client's end or its owner's.

#include <deque>
#include <iostream>
#include <map>

#include "engine/core/recent_log.h"
#include "engine/net/http_client.h"
#include "engine/net/http_rules.h"

extern "C" {
void quobs_fetch_start(unsigned id, const char* method, const char* url, const char* headersJson, const char* body,
                       int bodyLength, int timeoutMs, int maxBytes);
void quobs_fetch_cancel(unsigned id);
unsigned quobs_fetch_next();
int quobs_fetch_status(unsigned id);
int quobs_fetch_body_length(unsigned id);
void quobs_fetch_copy_body(unsigned id, char* out);
int quobs_fetch_error_length(unsigned id);
void quobs_fetch_copy_error(unsigned id, char* out, int size);
void quobs_fetch_forget(unsigned id);
}

namespace engine {

namespace {

// The outcome of a fetch that is in, taken out of the page.
HttpResponse takeFetched(unsigned id) {
  HttpResponse response;
  const int status = quobs_fetch_status(id);
  if (status < 0) {
    response.networkError = true;
    std::string error(static_cast<std::size_t>(quobs_fetch_error_length(id)) + 1, '\0');
    quobs_fetch_copy_error(id, error.data(), static_cast<int>(error.size()));
    error.pop_back();
    response.error = error.empty() ? "no answer" : error;
  } else {
    response.status = status;
    response.body.resize(static_cast<std::size_t>(quobs_fetch_body_length(id)));
    if (!response.body.empty()) quobs_fetch_copy_body(id, response.body.data());
  }
  quobs_fetch_forget(id);
  return response;
}

}  // namespace

struct HttpClient::Impl {
  // A request answered in process: by a served origin's handler, or refused before it was sent.
  struct Local {
    RequestId id = 0;
    std::function<void(const HttpResponse&)> done;
    HttpRequest request;
    HttpHandler handler;
    std::string refused;
  };
  // A request out through fetch.
  struct Fetching {
    std::function<void(const HttpResponse&)> done;
    int jsonMaxDepth = 0;
  };
  struct Ready {
    RequestId id = 0;
    std::function<void(const HttpResponse&)> done;
    HttpResponse response;
  };
  std::deque<Local> local;
  std::map<RequestId, Fetching> fetching;
  std::deque<Ready> ready;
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

  // Parses a JSON answer as asked; a body that is not JSON is said in the log, as on the desktop.
  void parse(HttpResponse& response, int jsonMaxDepth) const {
    if (jsonMaxDepth <= 0 || response.networkError) return;
    std::string why;
    response.json = parseJson(response.body, &why, jsonMaxDepth);
    if (!response.json) {
      response.error = "answer " + why;
      say("http: " + response.error);
    }
  }

  HttpResponse answer(const Local& l) const {
    HttpResponse response;
    if (!l.handler) {
      response.networkError = true;
      response.error = "refused: " + l.refused;
      say("http: " + response.error);
      return response;
    }
    response = l.handler(l.request);
    const std::size_t limit = l.request.maxAnswerBytes > 0 ? l.request.maxAnswerBytes : HttpClient::kMaxAnswerBytes;
    if (response.body.size() > limit) {
      response = {};
      response.networkError = true;
      response.error = "answer larger than " + std::to_string(limit) + " bytes";
      return response;
    }
    parse(response, l.request.jsonMaxDepth);
    return response;
  }

  void start(RequestId id, const HttpRequest& request) {
    Json headers = Json::object();
    for (const auto& [name, value] : request.headers) headers[name] = value;
    const long timeout = request.timeoutMs > 0 ? request.timeoutMs : HttpClient::kDefaultTimeoutMs;
    const std::size_t limit = request.maxAnswerBytes > 0 ? request.maxAnswerBytes : HttpClient::kMaxAnswerBytes;
    quobs_fetch_start(static_cast<unsigned>(id), request.method.c_str(), request.url.c_str(), writeJson(headers).c_str(),
                      request.body.data(), static_cast<int>(request.body.size()), static_cast<int>(timeout),
                      static_cast<int>(limit));
  }
};

HttpClient::HttpClient(std::function<double()> clock, std::function<void(std::string_view)> log)
    : impl_(std::make_unique<Impl>()) {
  impl_->clock = std::move(clock);
  impl_->log = std::move(log);
}

HttpClient::~HttpClient() {
  for (const auto& [id, fetching] : impl_->fetching) quobs_fetch_cancel(static_cast<unsigned>(id));
}

RequestId HttpClient::request(const Owner& owner, HttpRequest request, std::function<void(const HttpResponse&)> done) {
  Impl& d = *impl_;
  if (done) done = whileAlive(owner, std::move(done));
  const RequestId id = d.nextId++;
  Impl::Local l{id, std::move(done), std::move(request), {}, {}};
  for (const auto& [origin, handler] : d.served)
    if (addressUnder(l.request.url, origin)) l.handler = handler;
  if (!l.handler) l.refused = refusal(l.request);
  if (l.refused.empty())
    d.sent.add({d.clock ? d.clock() : 0.0, l.request.method, l.request.url, l.request.headers, l.request.body});
  if (l.handler || !l.refused.empty()) {
    d.local.push_back(std::move(l));
    return id;
  }
  d.start(id, l.request);
  d.fetching.emplace(id, Impl::Fetching{std::move(l.done), l.request.jsonMaxDepth});
  return id;
}

bool HttpClient::cancel(RequestId id) {
  Impl& d = *impl_;
  if (auto it = d.fetching.find(id); it != d.fetching.end()) {
    quobs_fetch_cancel(static_cast<unsigned>(id));
    d.fetching.erase(it);
    return true;
  }
  for (auto it = d.local.begin(); it != d.local.end(); ++it) {
    if (it->id == id) {
      d.local.erase(it);
      return true;
    }
  }
  for (auto it = d.ready.begin(); it != d.ready.end(); ++it) {
    if (it->id == id) {
      d.ready.erase(it);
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
  while (!d.local.empty()) {
    Impl::Local next = std::move(d.local.front());
    d.local.pop_front();
    HttpResponse response = d.answer(next);
    d.ready.push_back({next.id, std::move(next.done), std::move(response)});
  }
  while (const unsigned id = quobs_fetch_next()) {
    HttpResponse response = takeFetched(id);
    auto it = d.fetching.find(id);
    if (it == d.fetching.end()) continue;
    d.parse(response, it->second.jsonMaxDepth);
    d.ready.push_back({it->first, std::move(it->second.done), std::move(response)});
    d.fetching.erase(it);
  }
  for (std::size_t due = d.ready.size(); due > 0 && !d.ready.empty(); --due) {
    Impl::Ready next = std::move(d.ready.front());
    d.ready.pop_front();
    if (next.done) next.done(next.response);
  }
  d.pumping = false;
}

// A page cannot wait: answers arrive only between frames, so this takes what is in and returns.
bool HttpClient::drain(int) {
  pump();
  return inFlight() == 0;
}

std::size_t HttpClient::inFlight() const { return impl_->local.size() + impl_->fetching.size() + impl_->ready.size(); }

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
