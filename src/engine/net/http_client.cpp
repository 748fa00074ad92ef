/*
 * Runs HTTP requests without blocking, on one curl multi handle driven from pump(). request()
 * either starts a transfer in active or, when it refuses, queues a failed response in ready.
 * collect() moves finished transfers from active to ready, and pump() then runs the completions in
 * order. Completions therefore never run inside request(), and nothing progresses unless pump() or
 * drain() is called. An id stays in one of the two containers until it is delivered or cancelled.
 */
#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>

#include "engine/core/recent_log.h"

namespace engine {

namespace {

// curl's global setup is process-wide, so several clients share this one call.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A line break in a header would start another header line, and a NUL would cut the text short
// once it is passed as a C string.
bool hasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos || text.find('\0') != std::string_view::npos;
}

// Why a request may not be sent, or empty when it may.
std::string refusal(const HttpRequest& r) {
  if (r.method != "GET" && r.method != "POST" && r.method != "PUT" && r.method != "DELETE") {
    return "method not allowed: " + r.method;
  }
  if (!startsWith(r.url, "http://") && !startsWith(r.url, "https://")) {
    return "not an http(s) address: " + r.url;
  }
  if (hasLineBreak(r.url) || r.url.find(' ') != std::string::npos) return "bad characters in address";
  for (const auto& [name, value] : r.headers) {
    if (name.empty() || name.find(':') != std::string::npos || hasLineBreak(name) ||
        hasLineBreak(value)) {
      return "bad header: " + name;
    }
  }
  return {};
}

}  // namespace

struct HttpClient::Impl {
  // curl holds raw pointers to this object and its errorText, so it must not move while active;
  // the map therefore stores it through a unique_ptr.
  struct Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string answer;
    bool tooBig = false;
    char errorText[CURL_ERROR_SIZE] = {};
    std::function<void(const HttpResponse&)> done;
  };
  struct Ready {
    RequestId id = 0;
    std::function<void(const HttpResponse&)> done;
    HttpResponse response;
  };

  CURLM* multi = nullptr;
  std::map<RequestId, std::unique_ptr<Transfer>> active;
  std::deque<Ready> ready;
  RequestId nextId = 1;
  RecentLog<SentRequest> sent{HttpClient::kKeptRequests};
  std::function<double()> clock;
  std::function<void(std::string_view)> log;
  bool pumping = false;

  void say(const std::string& line) const {
    if (log) log(line);
    else std::cerr << line << '\n';
  }

  static std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // An answer of exactly kMaxAnswerBytes still passes. The flag lets collect() report the size
    // limit instead of curl's general write error.
    if (t->answer.size() + bytes > kMaxAnswerBytes) {
      t->tooBig = true;
      return 0;  // makes curl stop with a write error
    }
    t->answer.append(data, bytes);
    return bytes;
  }

  // The handle leaves the multi before it is destroyed, and the header list is freed last because
  // curl uses it without copying. The caller still has to erase the map entry.
  void release(Transfer& t) {
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    curl_slist_free_all(t.headers);
  }

  void collect() {
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      char* priv = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
      // The private pointer is the request id itself stored as an integer, so it is never
      // dereferenced.
      const RequestId id = static_cast<RequestId>(reinterpret_cast<std::uintptr_t>(priv));
      auto it = active.find(id);
      if (it == active.end()) continue;
      Transfer& t = *it->second;
      HttpResponse response;
      // This means the transfer completed, not that the server agreed: a 404 arrives here with its
      // status and body.
      if (msg->data.result == CURLE_OK) {
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &response.status);
        response.body = std::move(t.answer);
      } else {
        response.networkError = true;
        response.error = t.tooBig ? "answer larger than " + std::to_string(kMaxAnswerBytes) + " bytes"
                         : t.errorText[0] ? std::string(t.errorText)
                                          : std::string(curl_easy_strerror(msg->data.result));
      }
      // The callback and response are moved out before the transfer is destroyed. msg must not be
      // read after release(), since removing the handle invalidates it.
      ready.push_back({id, std::move(t.done), std::move(response)});
      release(t);
      active.erase(it);
    }
  }
};

HttpClient::HttpClient(std::function<double()> clock, std::function<void(std::string_view)> log)
    : impl_(std::make_unique<Impl>()) {
  initCurlOnce();
  impl_->multi = curl_multi_init();
  impl_->clock = std::move(clock);
  impl_->log = std::move(log);
}

HttpClient::~HttpClient() {
  // Unfinished transfers are dropped without running their completions, and must leave the multi
  // before it is cleaned up.
  for (auto& [id, t] : impl_->active) impl_->release(*t);
  curl_multi_cleanup(impl_->multi);
}

RequestId HttpClient::request(const Owner& owner, HttpRequest request,
                              std::function<void(const HttpResponse&)> done) {
  // An empty callback stays empty, so pump() can recognise and skip it.
  if (done) done = whileAlive(owner, std::move(done));
  Impl& d = *impl_;
  const RequestId id = d.nextId++;
  if (const std::string why = refusal(request); !why.empty() || d.multi == nullptr) {
    HttpResponse failed;
    failed.networkError = true;
    failed.error = why.empty() ? "no HTTP client" : "refused: " + why;
    d.say("http: " + failed.error);
    d.ready.push_back({id, std::move(done), std::move(failed)});
    return id;
  }

  auto t = std::make_unique<Impl::Transfer>();
  t->id = id;
  t->done = std::move(done);
  t->easy = curl_easy_init();
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(static_cast<std::uintptr_t>(id)));
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  const long timeout = request.timeoutMs > 0 ? request.timeoutMs : kDefaultTimeoutMs;
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  if (request.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    // The size must be set before COPYPOSTFIELDS, which copies the body at once. Without it curl
    // would measure with strlen and cut a body at its first NUL.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    // PUT and DELETE are sent as a POST with the method name replaced, so they carry the body the
    // same way.
    if (request.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  for (const auto& [name, value] : request.headers) {
    t->headers = curl_slist_append(t->headers, (name + ":" + (value.empty() ? "" : " ") + value).c_str());
  }
  // Answer at once rather than after a 100-continue round trip the small service never needs.
  t->headers = curl_slist_append(t->headers, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

  // Refused requests have already returned, so the log holds what was handed to curl. Without a
  // clock the time is 0.
  d.sent.add({d.clock ? d.clock() : 0.0, request.method, request.url, request.headers, request.body});
  curl_multi_add_handle(d.multi, e);
  d.active.emplace(id, std::move(t));
  return id;
}

// A cancelled request's completion never runs, even if its answer had already arrived. False means
// the id is unknown or already delivered.
bool HttpClient::cancel(RequestId id) {
  Impl& d = *impl_;
  if (auto it = d.active.find(id); it != d.active.end()) {
    d.release(*it->second);
    d.active.erase(it);
    return true;
  }
  for (auto it = d.ready.begin(); it != d.ready.end(); ++it) {
    if (it->id == id) {
      d.ready.erase(it);
      return true;
    }
  }
  return false;
}

void HttpClient::pump(int waitMs) {
  Impl& d = *impl_;
  // A completion that pumps again would run completions out of order; it gets nothing.
  if (d.pumping) return;
  d.pumping = true;
  if (!d.active.empty()) {
    int running = 0;
    curl_multi_perform(d.multi, &running);
    d.collect();
    // Waits only when there is nothing to deliver yet, so a ready completion is not delayed by
    // waitMs.
    if (waitMs > 0 && d.ready.empty() && !d.active.empty()) {
      curl_multi_poll(d.multi, nullptr, 0, waitMs, nullptr);
      curl_multi_perform(d.multi, &running);
      d.collect();
    }
  }
  // Completions queued now run now; those a completion causes wait for the next pump.
  std::size_t due = d.ready.size();
  // The empty check matters because a completion may cancel others that were counted in due.
  while (due-- > 0 && !d.ready.empty()) {
    // Taken off the queue before it runs, since the completion may itself add to or erase from
    // ready.
    Impl::Ready next = std::move(d.ready.front());
    d.ready.pop_front();
    if (next.done) next.done(next.response);
  }
  d.pumping = false;
}

bool HttpClient::drain(int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (inFlight() > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // Waits in slices of at most 50 ms: with 120 ms left it asks for 50, with 30 left for 30. A
    // timeout of 0 pumps nothing and just reports the state.
    pump(static_cast<int>(std::min<long long>(left.count(), 50)));
  }
  return inFlight() == 0;
}

// Finished but undelivered requests count too, so drain() does not succeed until their completions
// have been taken off the queue.
std::size_t HttpClient::inFlight() const { return impl_->active.size() + impl_->ready.size(); }

const std::vector<SentRequest>& HttpClient::sent() const { return impl_->sent.entries(); }

}  // namespace engine
