#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/sip_hash.h"

namespace rankd {

/// Every known device: its id and its nickname, under a dense handle (0, 1, 2, ... in the order of
/// adding). Ids live packed (see device_id.h) in an arena of fixed chunks, each after its handle; the
/// id index is an open-addressing table of arena offsets. A nickname of up to 12 bytes lives in a fixed
/// slot of the handle, a longer one (only from a file edited by hand) in a side table. About 43 bytes
/// a device for UUID-shaped ids. The index hashes with a random key of its own, so ids chosen to pile
/// onto one slot cannot be worked out from outside. Not thread-safe: the owner guards it.
class DeviceTable {
 public:
  /// Handle of a known device, stable for the life of the table.
  using Device = std::uint32_t;
  /// Longest nickname kept in the handle's own slot.
  static constexpr std::size_t kInlineName = 12;

  /// An empty table with a fresh random hash key.
  DeviceTable();

  /// The handle of `id`, adding the device with an empty nickname when it is new; throws
  /// std::length_error for an id over `device_id::kMaxLength` bytes.
  Device add(std::string_view id);
  /// `add` for an id already packed (see device_id.h) whose `hashPacked` is `hash`.
  Device addPacked(std::string_view packed, std::size_t hash);
  /// The hash the id index uses for a packed id; safe from several threads at once.
  std::size_t hashPacked(std::string_view packed) const;
  /// Starts fetching the index slot of this hash into the cache, ahead of an `addPacked`.
  void prefetch(std::size_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }
  /// The handle of `id` when it is known (never for an id over `device_id::kMaxLength` bytes).
  std::optional<Device> find(std::string_view id) const;
  /// Sets the device's nickname.
  void setName(Device device, std::string_view name);
  /// The device's nickname; valid until its next `setName`.
  std::string_view name(Device device) const;
  /// Number of devices.
  std::size_t size() const { return names_.size(); }
  /// Makes room for `devices` devices without growing the id index.
  void reserve(std::size_t devices);
  /// Bytes in use by ids, names and the id index.
  std::size_t memoryBytes() const;

 private:
  static constexpr std::uint32_t kEmpty = 0xffffffffu;
  static constexpr unsigned kChunkBits = 20;
  static constexpr std::size_t kChunkBytes = std::size_t{1} << kChunkBits;
  // A nickname slot: its length (or kLongName) and its bytes.
  static constexpr unsigned char kLongName = 0xff;
  using NameSlot = std::array<char, 1 + kInlineName>;

  const unsigned char* at(std::uint32_t offset) const {
    return chunks_[offset >> kChunkBits].get() + (offset & (kChunkBytes - 1));
  }
  // Appends handle and packed id to the arena; the offset of the entry.
  std::uint32_t store(Device device, std::string_view packed);
  // The slot of the table where `packed` is, or the empty slot where it would go.
  std::size_t probe(std::string_view packed, std::size_t hash) const;
  void grow();

  SipKey hashKey_;
  std::vector<std::unique_ptr<unsigned char[]>> chunks_;
  std::size_t chunkUsed_ = kChunkBytes;
  // Arena offsets of the entries, kEmpty where free; its size is a power of two.
  std::vector<std::uint32_t> slots_;
  std::vector<NameSlot> names_;
  std::unordered_map<Device, std::string> longNames_;
};

}  // namespace rankd
