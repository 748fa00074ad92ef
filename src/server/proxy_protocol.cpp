#include "server/proxy_protocol.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "server/client_address.h"

namespace rankd {

namespace {

constexpr std::string_view kV1Prefix = "PROXY ";
constexpr std::string_view kV2Signature{"\r\n\r\n\0\r\nQUIT\n", 12};
// The longest v1 line, CRLF included.
constexpr std::size_t kV1MaxLine = 107;
// Far above any address block and the extensions a proxy adds; a header longer than this is refused
// rather than buffered.
constexpr std::size_t kV2MaxBody = 2048;

ProxyHeader malformed() { return {ProxyHeaderStatus::malformed, 0, std::nullopt}; }

bool isPort(std::string_view text) {
  if (text.empty() || text.size() > 5 || (text.size() > 1 && text.front() == '0')) return false;
  unsigned port = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  return ec == std::errc() && end == text.data() + text.size() && port <= 65535;
}

std::vector<std::string_view> splitSpaces(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    std::size_t space = line.find(' ');
    fields.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return fields;
}

ProxyHeader parseV1(std::string_view input) {
  std::size_t end = input.substr(0, kV1MaxLine).find("\r\n");
  if (end == std::string_view::npos) {
    return input.size() >= kV1MaxLine ? malformed() : ProxyHeader{};
  }
  std::vector<std::string_view> fields = splitSpaces(input.substr(kV1Prefix.size(), end - kV1Prefix.size()));
  ProxyHeader header{ProxyHeaderStatus::complete, end + 2, std::nullopt};
  // The proxy could not tell; whatever follows UNKNOWN is to be ignored.
  if (fields[0] == "UNKNOWN") return header;
  bool v4 = fields[0] == "TCP4";
  if ((!v4 && fields[0] != "TCP6") || fields.size() != 5) return malformed();
  std::optional<IpAddress> source = parseIpAddress(fields[1]);
  std::optional<IpAddress> destination = parseIpAddress(fields[2]);
  bool v4Texts = fields[1].find(':') == std::string_view::npos && fields[2].find(':') == std::string_view::npos;
  if (!source || !destination || v4Texts != v4 || !isPort(fields[3]) || !isPort(fields[4])) return malformed();
  header.source = source->text();
  return header;
}

ProxyHeader parseV2(std::string_view input) {
  if (input.size() < 16) return {};
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(input[i]); };
  std::uint8_t version = byte(12) >> 4;
  std::uint8_t command = byte(12) & 0x0f;
  std::uint8_t family = byte(13) >> 4;
  std::uint8_t transport = byte(13) & 0x0f;
  std::size_t length = (static_cast<std::size_t>(byte(14)) << 8) | byte(15);
  if (version != 2 || command > 1 || family > 3 || transport > 2 || length > kV2MaxBody) return malformed();
  if (input.size() < 16 + length) return {};
  ProxyHeader header{ProxyHeaderStatus::complete, 16 + length, std::nullopt};
  // LOCAL: the proxy's own connection (a health check); its peer address is the truth.
  if (command == 0) return header;
  // UNSPEC or a UNIX socket: no IP address to take.
  if (family == 0 || family == 3) return header;
  // A proxied connection of IP must be a stream: this socket is TCP.
  if (transport != 1) return malformed();
  std::size_t addressBytes = family == 1 ? 4 : 16;
  if (length < 2 * addressBytes + 4) return malformed();
  IpAddress source;
  if (family == 1) {
    source = *parseIpAddress("0.0.0.0");
    std::copy_n(input.begin() + 16, 4, source.bytes.begin() + 12);
  } else {
    std::copy_n(input.begin() + 16, 16, source.bytes.begin());
  }
  header.source = source.text();
  return header;
}

}  // namespace

ProxyHeader parseProxyHeader(std::string_view input) {
  if (input.starts_with(kV2Signature)) return parseV2(input);
  if (input.starts_with(kV1Prefix)) return parseV1(input);
  // A prefix of either signature may still become one.
  bool couldBe = kV2Signature.starts_with(input) || kV1Prefix.starts_with(input);
  return couldBe ? ProxyHeader{} : malformed();
}

bool looksLikeProxyHeader(std::string_view input) {
  return !input.empty() && (input.starts_with(kV2Signature) || input.starts_with(kV1Prefix) ||
                            kV2Signature.starts_with(input) || kV1Prefix.starts_with(input));
}

}  // namespace rankd
