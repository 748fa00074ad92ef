#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/device_table.h"
#include "server/rank_index.h"
#include "server/store.h"

namespace rankd {

/// The in-memory mirror of the stored ranking: the known devices with their nicknames and, per mode,
/// each device's entry in an order-statistic index. Not thread-safe: the store that owns it guards it,
/// calling the const members from several threads at once only while nothing changes.
class Ranking {
 public:
  /// Handle of a known device, stable for the life of the object.
  using Device = DeviceTable::Device;

  /// The handle of `id`, adding the device with an empty nickname when it is new.
  Device device(std::string_view id) { return devices_.add(id); }
  /// The device table's hash of a packed id; safe from several threads at once.
  std::size_t hashPacked(std::string_view packed) const { return devices_.hashPacked(packed); }
  /// `device` for an id already packed, with its `hashPacked`.
  Device devicePacked(std::string_view packed, std::size_t hash) { return devices_.addPacked(packed, hash); }
  /// Hints that `devicePacked` with this hash comes soon.
  void prefetchDevice(std::size_t hash) const { devices_.prefetch(hash); }
  /// The handle of `id` when it is known.
  std::optional<Device> find(std::string_view id) const { return devices_.find(id); }
  /// Sets the device's nickname.
  void setName(Device device, std::string_view name) {
    devices_.setName(device, name);
    forgetBest(-1);
  }
  /// The device's nickname; valid until it changes.
  std::string_view name(Device device) const { return devices_.name(device); }
  /// The device's key in `mode`, when it has an entry there.
  std::optional<RankKey> key(int mode, Device device) const { return modes_[mode].key(device); }
  /// Places (or moves) the device's entry in `mode` at `key`, which must fit (`RankIndex::fits`).
  void setKey(int mode, Device device, RankKey key) {
    modes_[mode].set(device, key);
    forgetBest(mode);
  }
  /// Loads a whole mode at once, sorting on up to `threads` threads; every listed device must already
  /// be known, keys must fit.
  void loadMode(int mode, std::vector<RankEntry> entries, unsigned threads = 1) {
    modes_[mode].build(std::move(entries), threads);
    forgetBest(mode);
  }
  /// The listing answer for `mode` as seen by `id`.
  TopTen topTen(int mode, std::string_view id) const;
  /// Number of entries in `mode`.
  std::size_t count(int mode) const { return modes_[mode].size(); }
  /// Reserves room for `devices` devices.
  void reserve(std::size_t devices);

 private:
  // The ten best of `mode` as listed, written at the first listing after they may have changed.
  std::shared_ptr<const TopRecords> best(int mode) const;
  // Drops the written ten best of `mode`, or of every mode for -1.
  void forgetBest(int mode);

  DeviceTable devices_;
  std::array<RankIndex, kModeCount> modes_;
  // Listings run side by side, so the first to find the ten best missing writes them under this lock.
  mutable std::mutex bestMutex_;
  mutable std::array<std::shared_ptr<const TopRecords>, kModeCount> best_;
};

}  // namespace rankd
