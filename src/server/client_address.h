#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rankd {

/// An IPv4 or IPv6 address. IPv4 is held as its IPv4-mapped IPv6 form, so the two spellings a
/// dual-stack socket may report for one IPv4 peer are one address.
struct IpAddress {
  std::array<std::uint8_t, 16> bytes{};

  bool isV4() const;
  /// Dotted quad for IPv4 (mapped or not), the shortest IPv6 text otherwise.
  std::string text() const;
};

/// Parses a bare numeric address: no brackets, port, zone or surrounding space.
std::optional<IpAddress> parseIpAddress(std::string_view text);

/// The peers whose word on the client's address is taken: ranges given as "address/prefix" or a bare
/// address (a range of one).
class TrustedProxies {
 public:
  /// Adds a range; false when it does not parse or its prefix is longer than its address.
  bool add(std::string_view cidr);
  bool empty() const { return ranges_.empty(); }
  bool trusts(const IpAddress& address) const;
  bool trusts(std::string_view address) const;

 private:
  struct Range {
    IpAddress base;
    // Counted on the 128 bits of the mapped form, so an IPv4 /24 is 120 here.
    int prefix = 128;
  };
  std::vector<Range> ranges_;
};

/// The client behind a trusted `peer` as X-Forwarded-For tells it: walking the list from the right (the
/// entry the peer itself added), the first address that is not a trusted proxy. When every entry is
/// trusted, the left-most. An entry that is not a bare address, before the answer is reached, makes the
/// list unreadable and the answer is the peer's own address, as it is for an empty list: a client
/// writing into the header can never pick the address it is counted under, only fall back to the
/// proxy's.
std::string forwardedClient(std::string_view peer, std::string_view forwardedFor, const TrustedProxies& proxies);

}  // namespace rankd
