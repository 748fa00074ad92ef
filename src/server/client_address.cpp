#include "server/client_address.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace rankd {

namespace {

constexpr std::uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool matchesPrefix(const IpAddress& address, const IpAddress& base, int prefix) {
  int whole = prefix / 8;
  if (std::memcmp(address.bytes.data(), base.bytes.data(), static_cast<std::size_t>(whole)) != 0) return false;
  int rest = prefix % 8;
  if (rest == 0) return true;
  auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
  return (address.bytes[whole] & mask) == (base.bytes[whole] & mask);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool IpAddress::isV4() const { return std::memcmp(bytes.data(), kMappedPrefix, sizeof kMappedPrefix) == 0; }

std::string IpAddress::text() const {
  char out[INET6_ADDRSTRLEN];
  if (isV4()) {
    inet_ntop(AF_INET, bytes.data() + 12, out, sizeof out);
  } else {
    inet_ntop(AF_INET6, bytes.data(), out, sizeof out);
  }
  return out;
}

std::optional<IpAddress> parseIpAddress(std::string_view text) {
  // inet_pton wants a terminated string; anything longer than the longest address is not one.
  char buffer[INET6_ADDRSTRLEN];
  if (text.empty() || text.size() >= sizeof buffer) return std::nullopt;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  IpAddress address;
  if (text.find(':') == std::string_view::npos) {
    if (inet_pton(AF_INET, buffer, address.bytes.data() + 12) != 1) return std::nullopt;
    std::memcpy(address.bytes.data(), kMappedPrefix, sizeof kMappedPrefix);
    return address;
  }
  if (inet_pton(AF_INET6, buffer, address.bytes.data()) != 1) return std::nullopt;
  return address;
}

bool TrustedProxies::add(std::string_view cidr) {
  std::size_t slash = cidr.find('/');
  std::optional<IpAddress> base = parseIpAddress(cidr.substr(0, slash));
  if (!base) return false;
  bool v4 = cidr.substr(0, slash).find(':') == std::string_view::npos;
  int bits = v4 ? 32 : 128;
  int prefix = bits;
  if (slash != std::string_view::npos) {
    std::string_view digits = cidr.substr(slash + 1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
    if (digits.empty() || digits.size() > 3 || ec != std::errc() || end != digits.data() + digits.size() ||
        prefix < 0 || prefix > bits) {
      return false;
    }
  }
  ranges_.push_back({*base, prefix + (128 - bits)});
  return true;
}

bool TrustedProxies::trusts(const IpAddress& address) const {
  for (const Range& range : ranges_) {
    if (matchesPrefix(address, range.base, range.prefix)) return true;
  }
  return false;
}

bool TrustedProxies::trusts(std::string_view address) const {
  std::optional<IpAddress> parsed = parseIpAddress(address);
  return parsed && trusts(*parsed);
}

std::string forwardedClient(std::string_view peer, std::string_view forwardedFor, const TrustedProxies& proxies) {
  std::string_view rest = forwardedFor;
  std::optional<IpAddress> leftMost;
  while (!rest.empty()) {
    std::size_t comma = rest.rfind(',');
    std::string_view entry = trimmed(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
    std::optional<IpAddress> address = parseIpAddress(entry);
    if (!address) return std::string(peer);
    if (!proxies.trusts(*address)) return address->text();
    leftMost = address;
  }
  return leftMost ? leftMost->text() : std::string(peer);
}

}  // namespace rankd
