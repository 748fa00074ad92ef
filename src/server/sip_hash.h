#pragma once

#include <cstdint>
#include <string_view>

namespace rankd {

/// A 128-bit key for `sipHash`.
struct SipKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

/// SipHash of `data` (Aumasson and Bernstein) with the given numbers of compression and final rounds:
/// a keyed hash whose collisions cannot be found by someone who does not know `key`. 2 and 4 rounds
/// are the original SipHash-2-4; tables of untrusted keys commonly use 1 and 3.
std::uint64_t sipHash(std::string_view data, const SipKey& key, int compressionRounds = 1, int finalRounds = 3);

}  // namespace rankd
