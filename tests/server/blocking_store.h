#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>

#include "server/store.h"

// The store answers through completions only; tests that check what it keeps read more plainly as
// calls that wait for the answer.
namespace rankd::test {

/// Runs `start` with a completion and waits for the value it is given.
template <typename T, typename Start>
T waitFor(Start start) {
  std::promise<T> promise;
  std::future<T> future = promise.get_future();
  start([&promise](T value) { promise.set_value(std::move(value)); });
  return future.get();
}

/// Whether the store kept the registration.
inline bool registerDevice(Store& store, Registration registration) {
  return waitFor<bool>([&](Store::Stored done) { store.registerDevice(std::move(registration), std::move(done)); });
}

/// Whether the store kept the submission.
inline bool submitRecord(Store& store, Submission submission) {
  return waitFor<bool>([&](Store::Stored done) { store.submitRecord(std::move(submission), std::move(done)); });
}

/// The store's listing of `mode` for `deviceId`; nullopt when it failed.
inline std::optional<TopTen> topTen(Store& store, int mode, std::string deviceId) {
  return waitFor<std::optional<TopTen>>(
      [&](Store::Listed done) { store.topTen(mode, std::move(deviceId), std::move(done)); });
}

/// The number of entries of `mode`; nullopt when the store failed.
inline std::optional<std::uint64_t> entryCount(Store& store, int mode) {
  return waitFor<EntryCounts>([&](Store::Counted done) { store.entryCounts(std::move(done)); })[mode];
}

}  // namespace rankd::test
