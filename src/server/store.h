#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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

/// A mode's best entries with their text in a listing, written once (`makeTopRecords`) and shared by
/// every listing until they change: every asker sees the same ten.
struct TopRecords {
  std::vector<ListedEntry> entries;
  std::string json;  // the entries as the listing's "records" array
};

/// The answer to a top-10 request: the best entries (none when null) and, when the device has one, its
/// own entry and the number of entries ranked ahead of it.
struct TopTen {
  std::shared_ptr<const TopRecords> records;
  std::optional<ListedEntry> own;
  std::uint64_t position = 0;
};

/// The number of entries of each mode; nullopt where the backend failed.
using EntryCounts = std::array<std::optional<std::uint64_t>, kModeCount>;

/// Where entries and nicknames live. Every call is safe from several threads at once and answers through
/// its completion, on the caller's thread before returning or on a thread of the store's own later; every
/// completion runs exactly once, also when the store is stopping. A write answers true only once the
/// change is durable in the backend; false means nothing is promised.
class Store {
 public:
  /// Receives whether a write is stored.
  using Stored = std::function<void(bool)>;
  /// Receives a listing; nullopt when the backend failed.
  using Listed = std::function<void(std::optional<TopTen>)>;
  /// Receives every mode's entry count.
  using Counted = std::function<void(EntryCounts)>;

  virtual ~Store() = default;
  /// Records the device's latest nickname (and its model and country).
  virtual void registerDevice(Registration registration, Stored done) = 0;
  /// Keeps the better of the stored best and `submission.record` and records the nickname.
  virtual void submitRecord(Submission submission, Stored done) = 0;
  /// The mode's ten best and the device's own place.
  virtual void topTen(int mode, std::string deviceId, Listed done) = 0;
  /// The number of entries of every mode.
  virtual void entryCounts(Counted done) = 0;
  /// True when `topTen` and `entryCounts` answer from memory, always before they return, so a caller
  /// may take their answer in place rather than hand it over.
  virtual bool readsNeverWait() const { return false; }
  /// Whether the backend takes writes right now; never waits on a backend that hangs.
  virtual bool healthy() = 0;
};

}  // namespace rankd
