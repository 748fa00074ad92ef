#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/rank_index.h"
#include "server/store.h"

namespace rankd {

/// The in-memory mirror of the stored ranking: device nicknames and, per mode, each device's key in an
/// order-statistic index. Not thread-safe: the store that owns it guards it.
class Ranking {
 public:
  /// Handle of a known device, stable for the life of the object.
  using Device = std::uint32_t;

  /// The handle of `id`, adding the device with an empty nickname when it is new.
  Device device(std::string_view id);
  /// The handle of `id` when it is known.
  std::optional<Device> find(std::string_view id) const;
  /// Sets the device's nickname.
  void setName(Device device, std::string name) { names_[device] = std::move(name); }
  /// The device's nickname.
  const std::string& name(Device device) const { return names_[device]; }
  /// The device's key in `mode`, when it has an entry there.
  std::optional<RankKey> key(int mode, Device device) const;
  /// Places (or moves) the device's entry in `mode` at `key`.
  void setKey(int mode, Device device, RankKey key);
  /// Loads a whole mode at once; every listed device must already be known and have no entry yet.
  void loadMode(int mode, std::vector<RankEntry> entries);
  /// The listing answer for `mode` as seen by `id`.
  TopTen topTen(int mode, std::string_view id) const;
  /// Number of entries in `mode`.
  std::size_t count(int mode) const { return modes_[mode].index.size(); }
  /// Reserves room for `devices` devices.
  void reserve(std::size_t devices);

 private:
  static constexpr std::uint64_t kNoEntry = ~0ULL;
  struct Mode {
    RankIndex index;
    // Per device handle; arrival kNoEntry when the device has no entry in this mode.
    std::vector<RankKey> keys;
  };

  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
  };

  std::unordered_map<std::string, Device, IdHash, std::equal_to<>> ids_;
  std::vector<std::string> names_;
  std::array<Mode, kModeCount> modes_;
};

}  // namespace rankd
