/*
 * Maps device ids to dense handles and keeps a nickname for each handle. An id is packed and
 * hashed, probe finds its index slot, and the slot holds the arena offset where handle and packed
 * id lie together. New devices come from addPacked alone, which keeps index, arena and names_ in
 * step, the next handle being names_.size(). Arena entries are not moved, so their offsets survive
 * when grow rebuilds the index.
 */
#include "server/device_table.h"

#include <cstring>
#include <random>
#include <stdexcept>

#include "server/device_id.h"

namespace rankd {

namespace {

constexpr std::size_t kHandleBytes = sizeof(DeviceTable::Device);
// The index grows when more than this share of its slots are taken.
constexpr std::size_t kMaxLoadPercent = 70;
// Must be a power of two: probe and grow use size - 1 as a mask, and grow only doubles.
constexpr std::size_t kFirstSlots = 64;

// The packed form of an id, on the stack for ids of the usual size (every lookup makes one).
class PackedId {
 public:
  // Ids of up to 253 bytes stay on the stack, as 253 + 3 = 256. The view points into this object's
  // own buffer, so it is good only while the object lives and stays in place.
  explicit PackedId(std::string_view id) {
    std::size_t bound = device_id::packedBound(id.size());
    char* to = small_;
    if (bound > sizeof small_) {
      large_.resize(bound);
      to = large_.data();
    }
    bytes_ = {to, device_id::pack(id, to)};
  }
  std::string_view bytes() const { return bytes_; }

 private:
  char small_[256];
  std::string large_;
  std::string_view bytes_;
};

}  // namespace

std::size_t DeviceTable::hashPacked(std::string_view packed) const {
  return static_cast<std::size_t>(sipHash(packed, hashKey_));
}

DeviceTable::DeviceTable() : slots_(kFirstSlots, kEmpty) {
  std::random_device entropy;
  auto word = [&] { return (std::uint64_t{entropy()} << 32) | entropy(); };
  hashKey_ = {word(), word()};
}

std::uint32_t DeviceTable::store(Device device, std::string_view packed) {
  std::size_t need = kHandleBytes + packed.size();
  // chunkUsed_ starts at kChunkBytes, so the first entry opens the first chunk here too. Entries
  // are not split across chunks.
  if (chunkUsed_ + need > kChunkBytes) {
    // Offsets are 32 bits: chunk number above, place in the chunk below.
    if (chunks_.size() >= (std::size_t{1} << (32 - kChunkBits))) throw std::length_error("device id arena is full");
    chunks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(kChunkBytes));
    chunkUsed_ = 0;
  }
  // With 20 bits for the place, byte 48 of chunk 2 becomes 0x200030. No entry can get the value
  // kEmpty: that is the last byte of chunk 4095, and an entry takes more than four bytes.
  auto offset = static_cast<std::uint32_t>(((chunks_.size() - 1) << kChunkBits) | chunkUsed_);
  unsigned char* to = chunks_.back().get() + chunkUsed_;
  std::memcpy(to, &device, kHandleBytes);
  std::memcpy(to + kHandleBytes, packed.data(), packed.size());
  chunkUsed_ += need;
  return offset;
}

std::size_t DeviceTable::probe(std::string_view packed, std::size_t hash) const {
  std::size_t mask = slots_.size() - 1;
  // The load limit keeps some slots empty, which is what ends this loop for an unknown id.
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    std::uint32_t offset = slots_[i];
    if (offset == kEmpty) return i;
    const unsigned char* entry = at(offset) + kHandleBytes;
    // Packed forms are canonical, so equal bytes mean equal ids; the first byte settles most misses.
    if (entry[0] == static_cast<unsigned char>(packed[0]) && device_id::packedSize(entry) == packed.size() &&
        std::memcmp(entry, packed.data(), packed.size()) == 0) {
      return i;
    }
  }
}

void DeviceTable::grow() {
  std::vector<std::uint32_t> old = std::move(slots_);
  slots_.assign(old.size() * 2, kEmpty);
  std::size_t mask = slots_.size() - 1;
  for (std::uint32_t offset : old) {
    if (offset == kEmpty) continue;
    const unsigned char* entry = at(offset) + kHandleBytes;
    std::string_view packed(reinterpret_cast<const char*>(entry), device_id::packedSize(entry));
    std::size_t i = hashPacked(packed) & mask;
    while (slots_[i] != kEmpty) i = (i + 1) & mask;
    slots_[i] = offset;
  }
}

DeviceTable::Device DeviceTable::add(std::string_view id) {
  if (id.size() > device_id::kMaxLength) throw std::length_error("device id too long to store");
  PackedId packedId(id);
  return addPacked(packedId.bytes(), hashPacked(packedId.bytes()));
}

DeviceTable::Device DeviceTable::addPacked(std::string_view packed, std::size_t hash) {
  std::size_t slot = probe(packed, hash);
  if (slots_[slot] != kEmpty) {
    Device device;
    std::memcpy(&device, at(slots_[slot]), kHandleBytes);
    return device;
  }
  auto device = static_cast<Device>(names_.size());
  // With 64 slots the 44th device fits (4400 <= 4480) and the 45th doubles the index (4500 >
  // 4480). Growing moves the slots, so the place found above is stale and is probed again.
  if ((names_.size() + 1) * 100 > slots_.size() * kMaxLoadPercent) {
    grow();
    slot = probe(packed, hash);
  }
  slots_[slot] = store(device, packed);
  names_.push_back(NameSlot{});
  return device;
}

std::optional<DeviceTable::Device> DeviceTable::find(std::string_view id) const {
  if (id.size() > device_id::kMaxLength) return std::nullopt;
  PackedId packedId(id);
  std::string_view packed = packedId.bytes();
  std::uint32_t offset = slots_[probe(packed, hashPacked(packed))];
  if (offset == kEmpty) return std::nullopt;
  Device device;
  std::memcpy(&device, at(offset), kHandleBytes);
  return device;
}

void DeviceTable::setName(Device device, std::string_view name) {
  NameSlot& slot = names_[device];
  if (name.size() <= kInlineName) {
    // The side-table entry goes when a short name replaces a long one. The marker 0xff cannot
    // clash with a length, which is at most 12 here.
    if (static_cast<unsigned char>(slot[0]) == kLongName) longNames_.erase(device);
    slot[0] = static_cast<char>(name.size());
    std::memcpy(slot.data() + 1, name.data(), name.size());
    return;
  }
  slot[0] = static_cast<char>(kLongName);
  longNames_[device] = std::string(name);
}

std::string_view DeviceTable::name(Device device) const {
  const NameSlot& slot = names_[device];
  auto length = static_cast<unsigned char>(slot[0]);
  if (length == kLongName) return longNames_.at(device);
  return {slot.data() + 1, length};
}

// Applies the same limit as addPacked: 1000 devices need 2048 slots, since 1024 * 70 = 71680 is
// below 100000.
void DeviceTable::reserve(std::size_t devices) {
  names_.reserve(devices);
  while (devices * 100 > slots_.size() * kMaxLoadPercent) grow();
}

std::size_t DeviceTable::memoryBytes() const {
  std::size_t longNames = 0;
  for (const auto& [device, name] : longNames_) longNames += sizeof(device) + name.capacity() + 32;
  return chunks_.size() * kChunkBytes + slots_.size() * sizeof(std::uint32_t) + names_.size() * sizeof(NameSlot) +
         longNames;
}

}  // namespace rankd
