#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rankd {

/// The two game modes: 0 is the time mode ("time" in paths), 1 the moves mode ("move").
inline constexpr int kModeCount = 2;

/// A device registration as the client sends it, already validated.
struct Registration {
  std::string deviceId;
  std::string so;
  std::string locate;
  std::string username;
};

/// A record submission as the client sends it, already validated.
struct Submission {
  std::string deviceId;
  std::string user;
  int mode = 0;
  std::uint32_t record = 0;
};

/// One line of a listing: a nickname and a score.
struct ListedEntry {
  std::string user;
  std::uint32_t record = 0;
};

/// The answer to a top-10 request: the best entries and, when the device has one, its own entry and the
/// number of entries ranked ahead of it.
struct TopTen {
  std::vector<ListedEntry> records;
  std::optional<ListedEntry> own;
  std::uint64_t position = 0;
};

/// The number of entries of each mode; nullopt where the backend failed.
using EntryCounts = std::array<std::optional<std::uint64_t>, kModeCount>;

/// Where entries and nicknames live. Every call is safe from several threads at once. A write returns
/// true only once the change is durable in the backend; false means nothing is promised.
class Store {
 public:
  virtual ~Store() = default;
  /// Records the device's latest nickname (and its model and country).
  virtual bool registerDevice(const Registration& registration) = 0;
  /// Keeps the better of the stored best and `submission.record` and records the nickname.
  virtual bool submitRecord(const Submission& submission) = 0;
  /// `registerDevice` without waiting: `done` gets the result, on this thread or on another one later.
  virtual void registerDeviceAsync(Registration registration, std::function<void(bool)> done) {
    done(registerDevice(registration));
  }
  /// `submitRecord` without waiting: `done` gets the result, on this thread or on another one later.
  virtual void submitRecordAsync(Submission submission, std::function<void(bool)> done) {
    done(submitRecord(submission));
  }
  /// The mode's ten best and the device's own place; nullopt when the backend failed.
  virtual std::optional<TopTen> topTen(int mode, const std::string& deviceId) = 0;
  /// Number of entries in the mode, or nullopt when the backend failed.
  virtual std::optional<std::uint64_t> entryCount(int mode) = 0;
  /// `topTen` without waiting: `done` gets the answer, on this thread or on another one later.
  virtual void topTenAsync(int mode, std::string deviceId, std::function<void(std::optional<TopTen>)> done) {
    done(topTen(mode, deviceId));
  }
  /// Every mode's `entryCount` without waiting: `done` gets them, on this thread or on another one later.
  virtual void entryCountsAsync(std::function<void(EntryCounts)> done) {
    EntryCounts counts;
    for (int mode = 0; mode < kModeCount; ++mode) counts[mode] = entryCount(mode);
    done(counts);
  }
  /// True when `topTen` and `entryCount` answer from memory and never wait, so a caller may ask them
  /// in place rather than through a completion.
  virtual bool readsNeverWait() const { return false; }
  /// Whether the backend takes writes right now; never waits on a backend that hangs.
  virtual bool healthy() = 0;
};

}  // namespace rankd
