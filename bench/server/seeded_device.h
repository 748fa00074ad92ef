#pragma once

// The ids rankd_seed gives its devices, shared by the load tools so they ask for devices that exist.
#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

/// rankd_seed's device `i`: a UUID-shaped id whose first group is scattered, so ids spread over the
/// store's key ranges.
inline std::string seededDeviceId(std::uint64_t i) {
  char text[64];
  std::snprintf(text, sizeof text, "%08llx-0000-4000-8000-%012llx",
                static_cast<unsigned long long>(i * 2654435761ULL % 4294967296ULL), static_cast<unsigned long long>(i));
  return text;
}

}  // namespace bench
