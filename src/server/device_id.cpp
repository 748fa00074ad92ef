#include "server/device_id.h"

#include <array>
#include <cstring>

namespace rankd::device_id {

namespace {

// First byte of a packed id: up to kLongestShort it is the length of an id kept as it is; the tags
// above it name a packed form.
constexpr unsigned kLongestShort = 0xef;
constexpr unsigned char kUuidLower = 0xf0;
constexpr unsigned char kUuidUpper = 0xf1;
// Followed by one byte: the number of digit pairs.
constexpr unsigned char kHexLower = 0xf2;
constexpr unsigned char kHexUpper = 0xf3;
// Followed by two bytes of length, low byte first.
constexpr unsigned char kLong = 0xf4;

constexpr std::size_t kUuidLength = 36;
constexpr std::array<std::size_t, 4> kUuidHyphens{8, 13, 18, 23};
// Hex runs shorter than this save nothing.
constexpr std::size_t kShortestHex = 4;
constexpr std::size_t kLongestHex = 2 * 255;

enum class Case { none, lower, upper, mixed };

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The letter case of the hex digits of `id` (skipping the positions in `skip`), or mixed when a
// character is not a hex digit at all.
template <std::size_t N>
Case hexCase(std::string_view id, const std::array<std::size_t, N>& skip) {
  Case found = Case::none;
  std::size_t next = 0;
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (next < N && skip[next] == i) {
      ++next;
      continue;
    }
    char c = id[i];
    Case here = c >= 'a' && c <= 'f' ? Case::lower : c >= 'A' && c <= 'F' ? Case::upper : Case::none;
    if (here == Case::none && (c < '0' || c > '9')) return Case::mixed;
    if (here == Case::none) continue;
    if (found != Case::none && found != here) return Case::mixed;
    found = here;
  }
  return found;
}

bool isUuidShaped(std::string_view id) {
  if (id.size() != kUuidLength) return false;
  for (std::size_t at : kUuidHyphens) {
    if (id[at] != '-') return false;
  }
  return true;
}

// Writes the hex digits of `id` as bytes, two to a byte; returns the end.
char* writeDigits(std::string_view id, char* out) {
  char high = 0;
  bool haveHigh = false;
  for (char c : id) {
    int value = digitValue(c);
    if (value < 0) continue;
    if (!haveHigh) {
      high = static_cast<char>(value << 4);
      haveHigh = true;
    } else {
      *out++ = static_cast<char>(high | value);
      haveHigh = false;
    }
  }
  return out;
}

void appendHex(const unsigned char* bytes, std::size_t count, bool upper, std::string& out) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
}

}  // namespace

std::size_t pack(std::string_view id, char* out) {
  char* start = out;
  if (isUuidShaped(id)) {
    Case c = hexCase(id, kUuidHyphens);
    if (c != Case::mixed) {
      // All-digit UUIDs read as lower case: both unpack to the same digits.
      *out++ = static_cast<char>(c == Case::upper ? kUuidUpper : kUuidLower);
      return static_cast<std::size_t>(writeDigits(id, out) - start);
    }
  }
  if (id.size() >= kShortestHex && id.size() <= kLongestHex && id.size() % 2 == 0) {
    Case c = hexCase(id, std::array<std::size_t, 0>{});
    if (c != Case::mixed) {
      *out++ = static_cast<char>(c == Case::upper ? kHexUpper : kHexLower);
      *out++ = static_cast<char>(id.size() / 2);
      return static_cast<std::size_t>(writeDigits(id, out) - start);
    }
  }
  if (id.size() <= kLongestShort) {
    *out++ = static_cast<char>(id.size());
  } else {
    *out++ = static_cast<char>(kLong);
    *out++ = static_cast<char>(id.size() & 0xff);
    *out++ = static_cast<char>(id.size() >> 8);
  }
  std::memcpy(out, id.data(), id.size());
  return static_cast<std::size_t>(out - start) + id.size();
}

std::size_t packedSize(const unsigned char* packed) {
  unsigned tag = packed[0];
  if (tag <= kLongestShort) return 1 + tag;
  switch (tag) {
    case kUuidLower:
    case kUuidUpper:
      return 1 + 16;
    case kHexLower:
    case kHexUpper:
      return 2 + packed[1];
    default:
      return 3 + (packed[1] | (packed[2] << 8));
  }
}

std::string unpack(const unsigned char* packed) {
  unsigned tag = packed[0];
  std::string id;
  if (tag <= kLongestShort) {
    id.assign(reinterpret_cast<const char*>(packed + 1), tag);
  } else if (tag == kUuidLower || tag == kUuidUpper) {
    // 8-4-4-4-12 digits: 4, 2, 2, 2 and 6 bytes.
    constexpr std::array<std::size_t, 5> kGroups{4, 2, 2, 2, 6};
    const unsigned char* at = packed + 1;
    for (std::size_t g = 0; g < kGroups.size(); ++g) {
      if (g > 0) id.push_back('-');
      appendHex(at, kGroups[g], tag == kUuidUpper, id);
      at += kGroups[g];
    }
  } else if (tag == kHexLower || tag == kHexUpper) {
    appendHex(packed + 2, packed[1], tag == kHexUpper, id);
  } else {
    id.assign(reinterpret_cast<const char*>(packed + 3), packed[1] | (packed[2] << 8));
  }
  return id;
}

}  // namespace device_id
