#include "engine/core/random.h"

#include <random>

namespace engine {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(std::uint64_t seed) {
  // The seed is a by-value copy that splitmix advances on each call, so the four words differ and
  // the state cannot be all zero, where the generator would stick.
  for (auto& s : state_) s = splitmix(seed);
}

// xoshiro256**: small, fast and fully specified, so every platform draws the same numbers.
std::uint64_t Random::next() {
  const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Widening first lets even the full int range, a span of 2^32, fit without overflow.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
  // Rejection keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  do r = next(); while (r >= limit);
  return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
}

// The top 53 bits fill a double's precision exactly, so the largest result is 1 - 2^-53.
double Random::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

std::uint64_t entropySeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

std::uint64_t SeedSequence::next() {
  if (!firstTaken_) {
    firstTaken_ = true;
    return first_;
  }
  return draws_.next();
}

}  // namespace engine
