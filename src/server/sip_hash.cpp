#include "server/sip_hash.h"

#include <bit>

namespace rankd {

namespace {

struct State {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  void absorb(std::uint64_t word, int rounds) {
    v3 ^= word;
    for (int r = 0; r < rounds; ++r) round();
    v0 ^= word;
  }
};

// The eight bytes at `bytes` as a little-endian number, whatever the machine's order.
std::uint64_t littleEndian(const unsigned char* bytes, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) word |= std::uint64_t{bytes[i]} << (8 * i);
  return word;
}

}  // namespace

std::uint64_t sipHash(std::string_view data, const SipKey& key, int compressionRounds, int finalRounds) {
  State s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL, key.k0 ^ 0x6c7967656e657261ULL,
          key.k1 ^ 0x7465646279746573ULL};
  auto bytes = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t whole = data.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) s.absorb(littleEndian(bytes + i, 8), compressionRounds);
  // The last word holds the leftover bytes and, in its top byte, the length.
  std::uint64_t last = (std::uint64_t{data.size()} << 56) | littleEndian(bytes + whole, data.size() - whole);
  s.absorb(last, compressionRounds);
  s.v2 ^= 0xff;
  for (int r = 0; r < finalRounds; ++r) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace rankd
