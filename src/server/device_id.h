#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rankd {

/// Device ids in a packed form for the in-memory tables. Ids made of hex digits of one case (a UUID with
/// its hyphens, or an even run of hex digits such as an Android id) take half their bytes; any other id
/// is kept byte for byte behind its length. The packing is canonical: two ids are equal exactly when
/// their packed forms are, so packed bytes can be hashed and compared directly.
namespace device_id {

/// Longest id the packed form holds, in bytes.
inline constexpr std::size_t kMaxLength = 65535;

/// Room the packed form of an id of `length` bytes may need.
constexpr std::size_t packedBound(std::size_t length) { return length + 3; }
/// Writes the packed form of `id` (at most `kMaxLength` bytes) to `out`, which holds
/// `packedBound(id.size())` bytes; returns its size.
std::size_t pack(std::string_view id, char* out);
/// Size in bytes of the packed id that starts at `packed`.
std::size_t packedSize(const unsigned char* packed);
/// The id whose packed form starts at `packed`.
std::string unpack(const unsigned char* packed);

}  // namespace device_id
}  // namespace rankd
