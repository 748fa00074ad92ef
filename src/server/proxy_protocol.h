#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rankd {

/// What the start of a connection from a trusted proxy holds: a whole PROXY protocol header (version 1
/// or 2), not enough bytes yet, or something that is not one.
enum class ProxyHeaderStatus { complete, incomplete, malformed };

struct ProxyHeader {
  ProxyHeaderStatus status = ProxyHeaderStatus::incomplete;
  /// Bytes the header took, for a complete one.
  std::size_t consumed = 0;
  /// The client's address; empty for a header that names none (v1 UNKNOWN, v2 LOCAL or an address
  /// family other than IPv4 and IPv6), where the connection's own peer stands for it.
  std::optional<std::string> source;
};

/// Reads a PROXY protocol header at the start of `input`. Strict: a v1 line of at most 107 bytes with
/// addresses of the family it names and ports of at most 65535; a v2 header of version 2 with a known
/// command and, for a proxied stream, addresses as long as their family needs.
ProxyHeader parseProxyHeader(std::string_view input);

/// Whether `input` begins like a PROXY protocol header of either version.
bool looksLikeProxyHeader(std::string_view input);

}  // namespace rankd
