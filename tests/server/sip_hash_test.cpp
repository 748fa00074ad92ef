#include "server/sip_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace rankd {
namespace {

std::string bytesUpTo(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text.push_back(static_cast<char>(i));
  return text;
}

// The published SipHash-2-4 vectors, key 00 01 ... 0f and messages 00 01 ... of the given lengths:
// they pin the rounds, the byte order and the closing length byte.
TEST(SipHash, MatchesThePublishedVectors) {
  const SipKey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
  struct Vector {
    int length;
    std::uint64_t hash;
  };
  for (Vector v : {Vector{0, 0x726fdb47dd0e0e31ULL}, Vector{15, 0xa129ca6149be45e5ULL}}) {
    EXPECT_EQ(sipHash(bytesUpTo(v.length), key, 2, 4), v.hash) << v.length << " bytes";
  }
}

TEST(SipHash, TheKeyChangesTheHash) {
  std::string id = "0f8e3c1a-9b2d-4e5f-8a7b-6c5d4e3f2a1b";
  EXPECT_NE(sipHash(id, {1, 2}), sipHash(id, {1, 3}));
  EXPECT_EQ(sipHash(id, {1, 2}), sipHash(id, {1, 2}));
}

}  // namespace
}  // namespace rankd
