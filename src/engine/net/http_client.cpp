#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/recent_log.h"
#include "engine/net/http_rules.h"

namespace engine {

namespace {

// curl's global setup is process-wide, so several clients share this one call.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string tooLargeError(std::size_t limit) { return "answer larger than " + std::to_string(limit) + " bytes"; }

// One served origin. Its mutex is held across each call of the handler: stopServing sets `stopped`
// (so no call starts after it) and then takes the mutex, so it returns only once no call is running.
struct Served {
  std::string origin;
  HttpHandler handler;
  std::mutex calling;
  std::atomic<bool> stopped{false};
};

// The client's worker thread: parses JSON answers and answers served origins, one task at a time,
// and hands each result back through `finished`, waking the game thread's curl_multi_poll.
class Worker {
 public:
  struct Task {
    RequestId id = 0;
    // For a served origin: the request and its handler; otherwise the answer to parse.
    std::shared_ptr<Served> served;
    HttpRequest request;
    HttpResponse response;
  };
  struct Result {
    RequestId id = 0;
    HttpResponse response;
  };

  explicit Worker(CURLM* multi) : multi_(multi) {}
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wanted_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void post(Task task) {
    std::lock_guard lock(mutex_);
    // Started on the first task: most clients (and most tests) never need it.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    tasks_.push_back(std::move(task));
    wanted_.notify_one();
  }

  std::deque<Result> takeFinished() {
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wanted_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      Result result{task.id, perform(task)};
      lock.lock();
      finished_.push_back(std::move(result));
      curl_multi_wakeup(multi_);
    }
  }

  static HttpResponse perform(Task& task) {
    HttpResponse response;
    if (task.served) {
      std::lock_guard calling(task.served->calling);
      if (task.served->stopped) {
        response.networkError = true;
        response.error = "no longer served: " + task.served->origin;
        return response;
      }
      response = task.served->handler(task.request);
      const std::size_t limit =
          task.request.maxAnswerBytes > 0 ? task.request.maxAnswerBytes : HttpClient::kMaxAnswerBytes;
      if (response.body.size() > limit) {
        response = {};
        response.networkError = true;
        response.error = tooLargeError(limit);
        return response;
      }
    } else {
      response = std::move(task.response);
    }
    if (task.request.jsonMaxDepth > 0 && !response.networkError) {
      std::string why;
      response.json = parseJson(response.body, &why, task.request.jsonMaxDepth);
      if (!response.json) response.error = "answer " + why;
    }
    return response;
  }

  CURLM* multi_;
  std::mutex mutex_;
  std::condition_variable wanted_;
  std::deque<Task> tasks_;
  std::deque<Result> finished_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

struct HttpClient::Impl {
  struct Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string answer;
    std::size_t maxBytes = kMaxAnswerBytes;
    int jsonMaxDepth = 0;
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
  // Completions of requests whose answer is with the worker; they stay on this thread.
  std::map<RequestId, std::function<void(const HttpResponse&)>> withWorker;
  std::deque<Ready> ready;
  std::vector<std::shared_ptr<Served>> served;
  RequestId nextId = 1;
  RecentLog<SentRequest> sent{HttpClient::kKeptRequests};
  std::function<double()> clock;
  std::function<void(std::string_view)> log;
  bool pumping = false;
  // Ended first when the client goes, while the multi handle its thread wakes still exists.
  std::unique_ptr<Worker> worker;

  void say(const std::string& line) const {
    if (log) log(line);
    else std::cerr << line << '\n';
  }

  static std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (t->answer.size() + bytes > t->maxBytes) {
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

  void toWorker(Worker::Task task, std::function<void(const HttpResponse&)> done) {
    withWorker.emplace(task.id, std::move(done));
    worker->post(std::move(task));
  }

  void collect() {
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      char* priv = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
      const RequestId id = static_cast<RequestId>(reinterpret_cast<std::uintptr_t>(priv));
      auto it = active.find(id);
      if (it == active.end()) continue;
      Transfer& t = *it->second;
      HttpResponse response;
      if (msg->data.result == CURLE_OK) {
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &response.status);
        response.body = std::move(t.answer);
      } else {
        response.networkError = true;
        const bool tooBig = t.tooBig || msg->data.result == CURLE_FILESIZE_EXCEEDED;
        response.error = tooBig ? tooLargeError(t.maxBytes)
                         : t.errorText[0] ? std::string(t.errorText)
                                          : std::string(curl_easy_strerror(msg->data.result));
      }
      if (t.jsonMaxDepth > 0 && !response.networkError) {
        Worker::Task task;
        task.id = id;
        task.request.jsonMaxDepth = t.jsonMaxDepth;
        task.response = std::move(response);
        toWorker(std::move(task), std::move(t.done));
      } else {
        ready.push_back({id, std::move(t.done), std::move(response)});
      }
      release(t);
      active.erase(it);
    }
  }

  // Moves what the worker finished to the completions due, in the order it finished them.
  void takeFromWorker() {
    if (withWorker.empty()) return;
    for (Worker::Result& result : worker->takeFinished()) {
      auto it = withWorker.find(result.id);
      // A request cancelled while the worker had it leaves no completion behind.
      if (it == withWorker.end()) continue;
      if (!result.response.error.empty() && !result.response.networkError) say("http: " + result.response.error);
      ready.push_back({result.id, std::move(it->second), std::move(result.response)});
      withWorker.erase(it);
    }
  }

  std::shared_ptr<Served> servedFor(std::string_view url) const {
    for (const auto& s : served) {
      if (addressUnder(url, s->origin)) return s;
    }
    return nullptr;
  }
};

HttpClient::HttpClient(std::function<double()> clock, std::function<void(std::string_view)> log)
    : impl_(std::make_unique<Impl>()) {
  initCurlOnce();
  impl_->multi = curl_multi_init();
  impl_->clock = std::move(clock);
  impl_->log = std::move(log);
  impl_->worker = std::make_unique<Worker>(impl_->multi);
}

HttpClient::~HttpClient() {
  impl_->worker.reset();
  for (auto& [id, t] : impl_->active) impl_->release(*t);
  curl_multi_cleanup(impl_->multi);
}

RequestId HttpClient::request(const Owner& owner, HttpRequest request,
                              std::function<void(const HttpResponse&)> done) {
  if (done) done = whileAlive(owner, std::move(done));
  Impl& d = *impl_;
  const RequestId id = d.nextId++;
  if (std::shared_ptr<Served> served = d.servedFor(request.url)) {
    d.sent.add({d.clock ? d.clock() : 0.0, request.method, request.url, request.headers, request.body});
    Worker::Task task;
    task.id = id;
    task.served = std::move(served);
    task.request = std::move(request);
    d.toWorker(std::move(task), std::move(done));
    return id;
  }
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
  t->maxBytes = request.maxAnswerBytes > 0 ? request.maxAnswerBytes : kMaxAnswerBytes;
  t->jsonMaxDepth = request.jsonMaxDepth;
  t->easy = curl_easy_init();
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(static_cast<std::uintptr_t>(id)));
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  const long timeout = request.timeoutMs > 0 ? request.timeoutMs : kDefaultTimeoutMs;
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  // An answer that announces more than the limit is refused before its body is read.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBytes));
  if (request.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    if (request.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  for (const auto& [name, value] : request.headers) {
    t->headers = curl_slist_append(t->headers, (name + ":" + (value.empty() ? "" : " ") + value).c_str());
  }
  // Answer at once rather than after a 100-continue round trip the small service never needs.
  t->headers = curl_slist_append(t->headers, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

  d.sent.add({d.clock ? d.clock() : 0.0, request.method, request.url, request.headers, request.body});
  curl_multi_add_handle(d.multi, e);
  d.active.emplace(id, std::move(t));
  return id;
}

bool HttpClient::cancel(RequestId id) {
  Impl& d = *impl_;
  if (auto it = d.active.find(id); it != d.active.end()) {
    d.release(*it->second);
    d.active.erase(it);
    return true;
  }
  if (d.withWorker.erase(id) > 0) return true;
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
  int running = 0;
  if (!d.active.empty()) {
    curl_multi_perform(d.multi, &running);
    d.collect();
  }
  d.takeFromWorker();
  if (waitMs > 0 && d.ready.empty() && (!d.active.empty() || !d.withWorker.empty())) {
    // The worker wakes this poll when it finishes a task.
    curl_multi_poll(d.multi, nullptr, 0, waitMs, nullptr);
    if (!d.active.empty()) {
      curl_multi_perform(d.multi, &running);
      d.collect();
    }
    d.takeFromWorker();
  }
  // Completions queued now run now; those a completion causes wait for the next pump.
  std::size_t due = d.ready.size();
  while (due-- > 0 && !d.ready.empty()) {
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

std::size_t HttpClient::inFlight() const {
  return impl_->active.size() + impl_->withWorker.size() + impl_->ready.size();
}

const std::vector<SentRequest>& HttpClient::sent() const { return impl_->sent.entries(); }

void HttpClient::serve(std::string origin, HttpHandler handler) {
  auto served = std::make_shared<Served>();
  served->origin = std::move(origin);
  served->handler = std::move(handler);
  impl_->served.push_back(std::move(served));
}

void HttpClient::stopServing(const std::string& origin) {
  auto& list = impl_->served;
  for (auto it = list.begin(); it != list.end();) {
    if ((*it)->origin != origin) {
      ++it;
      continue;
    }
    (*it)->stopped = true;
    { std::lock_guard calling((*it)->calling); }
    it = list.erase(it);
  }
}

}  // namespace engine
