#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rankd::test {

/// What a load saw while it ran.
struct LoadReport {
  double seconds = 0;
  std::uint64_t writesAcknowledged = 0;
  std::uint64_t writesRefused = 0;
  std::uint64_t listingsAnswered = 0;
  std::uint64_t listingsRefused = 0;
  /// The longest stretch without an acknowledged write, and when it began (seconds after the start).
  double longestWithoutWrite = 0;
  double longestWithoutWriteFrom = 0;
  /// The longest stretch without an answered listing.
  double longestWithoutListing = 0;
  /// Acknowledged writes and answered listings in each half second of the run.
  std::vector<std::uint64_t> writesByHalfSecond;
  std::vector<std::uint64_t> listingsByHalfSecond;
};

/// Games on many devices sending registrations, submissions and listings through several instances
/// in turn, each device one request at a time as a game does. It remembers every write it sent and
/// which were acknowledged, so what the instances hold afterwards can be checked against a model.
/// Every device's records are distinct from every other's (record = step * devices + device), so
/// the model's places have no ties.
class FailoverLoad {
 public:
  FailoverLoad(std::vector<std::uint16_t> ports, int devices, int threads, std::uint32_t maxRecord = 1000000);
  ~FailoverLoad();
  /// Registers every device, then starts the load.
  void start();
  /// Stops the load and waits for its requests in flight.
  LoadReport stop();
  /// Seconds since the load started.
  double elapsed() const;

  /// Every device and mode whose stored record (read through the instances) is below one that was
  /// acknowledged, as "device mode: stored x, acknowledged y".
  std::vector<std::string> lostAcknowledgedWrites();
  /// Sends again, as a game would, each device's best unacknowledged record above its acknowledged
  /// one, until it is acknowledged or `seconds` pass; false when some never was.
  bool resubmitUnacknowledged(double seconds);
  /// Every difference between what the instances list (each device's own record, place and nickname,
  /// and the ten best) and a ranking built from the writes alone; empty when they agree.
  std::vector<std::string> differencesFromModel();

 private:
  struct Device {
    std::string id;
    std::string name;
    // Guarded by the load's model mutex.
    std::uint32_t acknowledged[2] = {0, 0};
    std::uint32_t sent[2] = {0, 0};
    std::uint32_t step[2] = {0, 0};
  };
  void run(int thread);

  std::vector<std::uint16_t> ports_;
  std::vector<Device> devices_;
  int threads_;
  std::uint32_t maxRecord_;
  std::mutex model_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> workers_;
  double started_ = 0;
  // Per thread: the times of acknowledged writes and of answered listings, and the counts.
  struct Seen {
    std::vector<double> writes;
    std::vector<double> listings;
    std::uint64_t writesRefused = 0;
    std::uint64_t listingsRefused = 0;
  };
  std::vector<Seen> seen_;
};

}  // namespace rankd::test
