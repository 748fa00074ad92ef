#pragma once

#include <cstddef>
#include <vector>

namespace engine {

/// The most recent entries of a log kept for inspection (automation), at most `capacity` of
/// them: adding to a full log drops its oldest entry, so a long session holds a fixed amount.
template <class T>
class RecentLog {
 public:
  /// A log that keeps the last capacity entries (at least one).
  explicit RecentLog(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

  /// Appends entry, dropping the oldest one when full.
  void add(T entry) {
    // A shift of at most capacity entries per add: the logs are small and read far more than written.
    if (entries_.size() == capacity_) entries_.erase(entries_.begin());
    entries_.push_back(std::move(entry));
  }
  /// The kept entries, oldest first.
  const std::vector<T>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }

 private:
  std::size_t capacity_;
  std::vector<T> entries_;
};

}  // namespace engine
