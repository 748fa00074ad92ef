#include "failover_load.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>

#include <nlohmann/json.hpp>

#include "test_support.h"

namespace rankd::test {

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// One keep-alive connection to an instance; a failed exchange closes it and the next one reconnects.
class KeepAlive {
 public:
  explicit KeepAlive(std::uint16_t port) : port_(port) {}
  ~KeepAlive() { drop(); }
  KeepAlive(KeepAlive&& other) noexcept : port_(other.port_), fd_(other.fd_) { other.fd_ = -1; }

  Reply exchange(const std::string& method, const std::string& path, const std::string& body = "") {
    if (fd_ < 0) fd_ = connectLoopback(port_);
    if (fd_ < 0) return {};
    timeval timeout{3, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (method == "POST") {
      text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    text += "\r\n" + body;
    if (send(fd_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) return fail();
    std::string answer;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t length = 0;
    for (;;) {
      if (headEnd == std::string::npos) {
        headEnd = answer.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
          std::size_t at = answer.find("Content-Length:");
          if (at == std::string::npos || at > headEnd) return fail();
          length = std::stoul(answer.substr(at + 15));
        }
      }
      if (headEnd != std::string::npos && answer.size() >= headEnd + 4 + length) break;
      ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return fail();
      answer.append(buffer, static_cast<std::size_t>(n));
    }
    Reply reply = parseReply(answer.substr(0, headEnd + 4 + length));
    if (answer.find("Connection: close") != std::string::npos) drop();
    return reply;
  }

 private:
  Reply fail() {
    drop();
    return {};
  }
  void drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  std::uint16_t port_;
  int fd_ = -1;
};

std::string listingPath(int mode, const std::string& device) {
  return std::string("/quobs/records/") + (mode == 0 ? "time" : "move") + "/json/10/" + percentEncode(device);
}

std::string submissionBody(const std::string& device, const std::string& name, int mode, std::uint32_t record) {
  return nlohmann::json{{"record", record}, {"user", name}, {"mode", mode}, {"deviceID", device}}.dump();
}

std::string registrationBody(const std::string& device, const std::string& name) {
  return nlohmann::json{{"deviceID", device}, {"so", "iPhone"}, {"locate", "ES"}, {"username", name}}.dump();
}

// The longest gap between `times` (sorted here) inside [from, to], and where it began.
std::pair<double, double> longestGap(std::vector<double>& times, double from, double to) {
  std::sort(times.begin(), times.end());
  double longest = 0, at = from, previous = from;
  times.push_back(to);
  for (double t : times) {
    if (t - previous > longest) {
      longest = t - previous;
      at = previous;
    }
    previous = std::max(previous, t);
  }
  times.pop_back();
  return {longest, at - from};
}

}  // namespace

FailoverLoad::FailoverLoad(std::vector<std::uint16_t> ports, int devices, int threads, std::uint32_t maxRecord)
    : ports_(std::move(ports)), devices_(static_cast<std::size_t>(devices)), threads_(threads), maxRecord_(maxRecord) {
  for (int i = 0; i < devices; ++i) {
    devices_[i].id = "device-" + std::to_string(i);
    devices_[i].name = "p" + std::to_string(i);
  }
}

FailoverLoad::~FailoverLoad() { stop(); }

double FailoverLoad::elapsed() const { return now() - started_; }

void FailoverLoad::start() {
  KeepAlive instance(ports_[0]);
  for (const Device& device : devices_) instance.exchange("POST", "/quobs/device/register", registrationBody(device.id, device.name));
  seen_.assign(static_cast<std::size_t>(threads_), Seen{});
  started_ = now();
  for (int t = 0; t < threads_; ++t) workers_.emplace_back([this, t] { run(t); });
}

void FailoverLoad::run(int thread) {
  std::vector<KeepAlive> instances;
  for (std::uint16_t port : ports_) instances.emplace_back(port);
  std::mt19937 random(static_cast<unsigned>(thread) * 7919u + 1);
  Seen& seen = seen_[static_cast<std::size_t>(thread)];
  const std::size_t count = devices_.size();
  bool refused = false;
  for (std::size_t turn = 0; !stop_.load(); ++turn) {
    // A game that was refused tries again later, not at once.
    if (refused) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    refused = false;
    // This thread's devices are those whose index is the thread's modulo the thread count.
    std::size_t index = thread + threads_ * (random() % ((count - thread + threads_ - 1) / threads_));
    Device& device = devices_[index];
    KeepAlive& instance = instances[turn % instances.size()];
    int mode = static_cast<int>(random() % 2);
    unsigned action = random() % 10;
    if (action < 1) {
      Reply r = instance.exchange("POST", "/quobs/device/register", registrationBody(device.id, device.name));
      if (r.status == 200) {
        seen.writes.push_back(now());
      } else {
        ++seen.writesRefused;
        refused = true;
      }
    } else if (action < 6) {
      std::uint32_t record;
      {
        std::lock_guard lock(model_);
        std::uint32_t next = (device.step[mode] + 1) * static_cast<std::uint32_t>(count) + static_cast<std::uint32_t>(index);
        if (next <= maxRecord_) ++device.step[mode];
        record = device.step[mode] * static_cast<std::uint32_t>(count) + static_cast<std::uint32_t>(index);
        device.sent[mode] = std::max(device.sent[mode], record);
      }
      Reply r = instance.exchange("POST", "/quobs/record/json/new/", submissionBody(device.id, device.name, mode, record));
      if (r.status == 200) {
        seen.writes.push_back(now());
        std::lock_guard lock(model_);
        device.acknowledged[mode] = std::max(device.acknowledged[mode], record);
      } else {
        ++seen.writesRefused;
        refused = true;
      }
    } else {
      Reply r = instance.exchange("GET", listingPath(mode, device.id));
      if (r.status == 200) {
        seen.listings.push_back(now());
      } else {
        ++seen.listingsRefused;
        refused = true;
      }
    }
  }
}

LoadReport FailoverLoad::stop() {
  stop_ = true;
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  LoadReport report;
  if (seen_.empty()) return report;
  double ended = now();
  std::vector<double> writes, listings;
  for (Seen& s : seen_) {
    writes.insert(writes.end(), s.writes.begin(), s.writes.end());
    listings.insert(listings.end(), s.listings.begin(), s.listings.end());
    report.writesRefused += s.writesRefused;
    report.listingsRefused += s.listingsRefused;
  }
  report.seconds = ended - started_;
  report.writesAcknowledged = writes.size();
  report.listingsAnswered = listings.size();
  std::tie(report.longestWithoutWrite, report.longestWithoutWriteFrom) = longestGap(writes, started_, ended);
  report.longestWithoutListing = longestGap(listings, started_, ended).first;
  auto byHalfSecond = [&](const std::vector<double>& times) {
    std::vector<std::uint64_t> counts(static_cast<std::size_t>(report.seconds * 2) + 1);
    for (double t : times) ++counts[std::min(counts.size() - 1, static_cast<std::size_t>((t - started_) * 2))];
    return counts;
  };
  report.writesByHalfSecond = byHalfSecond(writes);
  report.listingsByHalfSecond = byHalfSecond(listings);
  seen_.clear();
  return report;
}

namespace {

// A device's listing through `instance`, asked again for up to two seconds while it fails.
nlohmann::json listing(KeepAlive& instance, int mode, const std::string& device) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    Reply r = instance.exchange("GET", listingPath(mode, device));
    if (r.status == 200) return r.json();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> FailoverLoad::lostAcknowledgedWrites() {
  KeepAlive instance(ports_[0]);
  std::vector<std::string> lost;
  for (const Device& device : devices_) {
    for (int mode = 0; mode < 2; ++mode) {
      if (device.acknowledged[mode] == 0) continue;
      nlohmann::json answer = listing(instance, mode, device.id);
      std::uint32_t stored = answer.is_object() && answer.contains("record") ? answer["record"]["record"].get<std::uint32_t>() : 0;
      if (stored < device.acknowledged[mode]) {
        lost.push_back(device.id + " mode " + std::to_string(mode) + ": stored " + std::to_string(stored) +
                       ", acknowledged " + std::to_string(device.acknowledged[mode]));
      }
    }
  }
  return lost;
}

bool FailoverLoad::resubmitUnacknowledged(double seconds) {
  double deadline = now() + seconds;
  std::size_t turn = 0;
  std::vector<KeepAlive> instances;
  for (std::uint16_t port : ports_) instances.emplace_back(port);
  for (Device& device : devices_) {
    for (int mode = 0; mode < 2; ++mode) {
      while (device.sent[mode] > device.acknowledged[mode]) {
        if (now() > deadline) return false;
        Reply r = instances[turn++ % instances.size()].exchange(
            "POST", "/quobs/record/json/new/", submissionBody(device.id, device.name, mode, device.sent[mode]));
        if (r.status == 200) {
          device.acknowledged[mode] = device.sent[mode];
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
    }
  }
  return true;
}

std::vector<std::string> FailoverLoad::differencesFromModel() {
  std::vector<std::string> differences;
  // Another instance's top ten may be as old as its cache (100 ms by default), a replica's listing half
  // a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  for (int mode = 0; mode < 2; ++mode) {
    std::vector<const Device*> order;
    for (const Device& device : devices_) {
      if (device.acknowledged[mode] > 0) order.push_back(&device);
    }
    std::sort(order.begin(), order.end(),
              [mode](const Device* a, const Device* b) { return a->acknowledged[mode] > b->acknowledged[mode]; });
    nlohmann::json topTen = nlohmann::json::array();
    for (std::size_t i = 0; i < order.size() && i < 10; ++i) {
      topTen.push_back({{"user", order[i]->name}, {"record", order[i]->acknowledged[mode]}});
    }
    std::vector<KeepAlive> instances;
    for (std::uint16_t port : ports_) instances.emplace_back(port);
    std::size_t place = 0;
    for (const Device* device : order) {
      KeepAlive& instance = instances[place % instances.size()];
      nlohmann::json answer = listing(instance, mode, device->id);
      nlohmann::json expected{{"user", device->name}, {"record", device->acknowledged[mode]}};
      std::string where = device->id + " mode " + std::to_string(mode) + ": ";
      if (!answer.is_object()) {
        differences.push_back(where + "no listing");
      } else if (answer.value("record", nlohmann::json()) != expected || answer.value("position", -1) != static_cast<long>(place)) {
        differences.push_back(where + "listed " + answer.value("record", nlohmann::json()).dump() + " at " +
                              answer.value("position", nlohmann::json()).dump() + ", model " + expected.dump() +
                              " at " + std::to_string(place));
      } else if (answer["records"] != topTen) {
        differences.push_back(where + "ten best " + answer["records"].dump() + ", model " + topTen.dump());
      }
      ++place;
    }
  }
  return differences;
}

}  // namespace rankd::test
