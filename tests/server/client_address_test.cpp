#include "server/client_address.h"

#include <gtest/gtest.h>

#include "server/http_parser.h"
#include "server/options.h"
#include "server/proxy_protocol.h"

namespace rankd {
namespace {

TEST(ClientAddress, ParsesBareAddressesOnly) {
  struct Case {
    const char* text;
    const char* canonical;  // nullptr: refused
  };
  const Case cases[] = {
      {"203.0.113.7", "203.0.113.7"},
      {"2001:DB8::1", "2001:db8::1"},
      // A dual-stack socket's spelling of an IPv4 peer is that peer.
      {"::ffff:203.0.113.7", "203.0.113.7"},
      {"", nullptr},
      {"203.0.113", nullptr},
      {"203.0.113.256", nullptr},
      {"203.0.113.7:443", nullptr},
      {"[2001:db8::1]", nullptr},
      {"2001:db8::1%eth0", nullptr},
      {" 203.0.113.7", nullptr},
      {"unknown", nullptr},
      {"0203.0.113.7", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<IpAddress> address = parseIpAddress(c.text);
    if (!c.canonical) {
      EXPECT_FALSE(address) << c.text;
      continue;
    }
    EXPECT_TRUE(address) << c.text;
    if (address) {
      EXPECT_EQ(address->text(), c.canonical) << c.text;
    }
  }
}

TEST(ClientAddress, TrustedRangesMatchByPrefix) {
  TrustedProxies proxies;
  ASSERT_TRUE(proxies.add("10.1.0.0/16"));
  ASSERT_TRUE(proxies.add("192.0.2.9"));
  ASSERT_TRUE(proxies.add("2001:db8:aa::/48"));
  ASSERT_TRUE(proxies.add("198.51.100.128/25"));
  struct Case {
    const char* address;
    bool trusted;
  };
  const Case cases[] = {
      {"10.1.255.255", true},  {"10.2.0.0", false},        {"192.0.2.9", true},
      {"192.0.2.10", false},   {"::ffff:10.1.2.3", true},  {"2001:db8:aa:ffff::1", true},
      {"2001:db8:ab::1", false}, {"198.51.100.128", true}, {"198.51.100.127", false},
      {"not an address", false},
  };
  for (const Case& c : cases) EXPECT_EQ(proxies.trusts(std::string_view(c.address)), c.trusted) << c.address;

  // An IPv4 range does not reach into IPv6 space, nor /0 of IPv4 past IPv4.
  TrustedProxies anyV4;
  ASSERT_TRUE(anyV4.add("0.0.0.0/0"));
  EXPECT_TRUE(anyV4.trusts(std::string_view("8.8.8.8")));
  EXPECT_FALSE(anyV4.trusts(std::string_view("2001:db8::1")));

  TrustedProxies refused;
  for (const char* bad : {"10.0.0.0/33", "2001:db8::/129", "10.0.0.0/", "10.0.0.0/-1", "10.0.0.0/8x", "10.0.0/8",
                          "/8", "10.0.0.0/08 "}) {
    EXPECT_FALSE(refused.add(bad)) << bad;
  }
  EXPECT_TRUE(refused.empty());
}

TEST(ClientAddress, RightMostUntrustedEntryNamesTheClient) {
  TrustedProxies proxies;
  ASSERT_TRUE(proxies.add("10.0.0.0/8"));
  ASSERT_TRUE(proxies.add("2001:db8::/32"));
  const std::string peer = "10.0.0.1";
  struct Case {
    const char* what;
    const char* header;
    const char* client;
  };
  const Case cases[] = {
      {"one hop", "203.0.113.7", "203.0.113.7"},
      {"spaces and tabs around entries", " 203.0.113.7 ,\t10.0.0.5 ", "203.0.113.7"},
      // What the client wrote itself is left of what the proxy added, and never read.
      {"client-written entries left of the real one", "1.1.1.1, 2.2.2.2, 203.0.113.7", "203.0.113.7"},
      {"a chain of trusted proxies is skipped", "203.0.113.7, 10.9.9.9, 10.0.0.5", "203.0.113.7"},
      {"IPv6 client", "2001:db8::7, 2a00:1450::1", "2a00:1450::1"},
      {"IPv6 proxies skipped", "198.51.100.1, 2001:db8::7", "198.51.100.1"},
      {"mapped IPv4 is IPv4", "::ffff:203.0.113.7", "203.0.113.7"},
      {"garbage left of the answer is never reached", "junk, <script>, 203.0.113.7", "203.0.113.7"},
      {"every entry trusted: the left-most", "10.0.0.7, 10.0.0.5", "10.0.0.7"},
      {"empty header: the peer", "", "10.0.0.1"},
      {"a malformed right-most entry: the peer", "203.0.113.7, unknown", "10.0.0.1"},
      {"a port on the entry: the peer", "203.0.113.7:5000", "10.0.0.1"},
      {"a bracketed IPv6 entry: the peer", "[2a00:1450::1]", "10.0.0.1"},
      {"an empty entry among trusted ones: the peer", "203.0.113.7,,10.0.0.5", "10.0.0.1"},
      {"a trailing comma: the peer", "203.0.113.7,", "10.0.0.1"},
      {"a malformed entry past trusted hops: the peer", "obfuscated, 10.0.0.5", "10.0.0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(forwardedClient(peer, c.header, proxies), c.client) << c.what;
}

TEST(ClientAddress, TrustFlagsAreCheckedAtStart) {
  struct Case {
    std::vector<std::string> args;
    bool accepted;
  };
  const Case cases[] = {
      {{"--trusted-proxy", "10.0.0.0/8", "--trusted-proxy", "2001:db8::/32"}, true},
      {{"--trusted-proxy", "10.0.0.1", "--proxy-protocol"}, true},
      {{"--trusted-proxy", "proxy.example"}, false},
      {{"--trusted-proxy", "10.0.0.0/40"}, false},
      // Nobody to take the header from: every connection would be read as plain HTTP.
      {{"--proxy-protocol"}, false},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<Options> options = parseOptions(c.args, error);
    EXPECT_EQ(options.has_value(), c.accepted) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "") << error;
  }
  std::string error;
  std::optional<Options> options = parseOptions({"--trusted-proxy", "10.0.0.0/8", "--trusted-proxy", "2001:db8::/32"}, error);
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->server.trustedProxies.trusts(std::string_view("10.200.0.1")));
  EXPECT_TRUE(options->server.trustedProxies.trusts(std::string_view("2001:db8:1::1")));
  EXPECT_FALSE(options->server.trustedProxies.trusts(std::string_view("11.0.0.1")));
  EXPECT_FALSE(options->server.proxyProtocol);
}

TEST(ClientAddress, RepeatedForwardedForIsMarked) {
  ParsedRequest parsed;
  std::string once = "GET / HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 203.0.113.7\r\n\r\n";
  ASSERT_EQ(parseRequest(once, 8192, 4096, parsed).status, ParseStatus::complete);
  EXPECT_EQ(parsed.forwardedFor, "203.0.113.7");
  EXPECT_FALSE(parsed.forwardedForRepeated);
  // An empty first line still counts as a line.
  std::string twice = "GET / HTTP/1.1\r\nHost: x\r\nx-forwarded-for:\r\nX-Forwarded-For: 203.0.113.7\r\n\r\n";
  ASSERT_EQ(parseRequest(twice, 8192, 4096, parsed).status, ParseStatus::complete);
  EXPECT_TRUE(parsed.forwardedForRepeated);
}

std::string v2Header(std::uint8_t versionCommand, std::uint8_t familyTransport, std::string addresses) {
  std::string header("\r\n\r\n\0\r\nQUIT\n", 12);
  header.push_back(static_cast<char>(versionCommand));
  header.push_back(static_cast<char>(familyTransport));
  header.push_back(static_cast<char>(addresses.size() >> 8));
  header.push_back(static_cast<char>(addresses.size() & 0xff));
  return header + addresses;
}

TEST(ProxyProtocol, ReadsVersionOneAndTwoStrictly) {
  const std::string v4Addresses("\xcb\x00\x71\x07\x0a\x00\x00\x01\x1f\x90\x01\xbb", 12);
  const std::string v6Addresses = std::string("\x2a\x00\x14\x50", 4) + std::string(11, '\0') + "\x01" +
                                  std::string(16, '\0') + std::string("\x1f\x90\x01\xbb", 4);
  struct Case {
    const char* what;
    std::string input;
    ProxyHeaderStatus status;
    std::size_t consumed = 0;
    std::optional<std::string> source = std::nullopt;
  };
  const std::string tcp4 = "PROXY TCP4 203.0.113.7 10.0.0.1 56324 443\r\n";
  const Case cases[] = {
      {"v1 TCP4", tcp4 + "GET / HTTP/1.1\r\n", ProxyHeaderStatus::complete, tcp4.size(), "203.0.113.7"},
      {"v1 TCP6", "PROXY TCP6 2a00:1450::1 2001:db8::1 1 65535\r\n", ProxyHeaderStatus::complete, 45,
       "2a00:1450::1"},
      {"v1 UNKNOWN names no one", "PROXY UNKNOWN whatever follows\r\n", ProxyHeaderStatus::complete, 32},
      {"v1 still arriving", "PROXY TCP4 203.0.", ProxyHeaderStatus::incomplete},
      {"the signature still arriving", "PRO", ProxyHeaderStatus::incomplete},
      {"v1 line too long", "PROXY UNKNOWN " + std::string(100, 'x'), ProxyHeaderStatus::malformed},
      {"v1 TCP4 with IPv6 addresses", "PROXY TCP4 2a00::1 2001:db8::1 1 2\r\n", ProxyHeaderStatus::malformed},
      {"v1 TCP6 with IPv4 addresses", "PROXY TCP6 203.0.113.7 10.0.0.1 1 2\r\n", ProxyHeaderStatus::malformed},
      {"v1 port too large", "PROXY TCP4 203.0.113.7 10.0.0.1 65536 443\r\n", ProxyHeaderStatus::malformed},
      {"v1 port with a leading zero", "PROXY TCP4 203.0.113.7 10.0.0.1 0443 443\r\n", ProxyHeaderStatus::malformed},
      {"v1 double space", "PROXY TCP4  203.0.113.7 10.0.0.1 1 2\r\n", ProxyHeaderStatus::malformed},
      {"v1 missing a port", "PROXY TCP4 203.0.113.7 10.0.0.1 1\r\n", ProxyHeaderStatus::malformed},
      {"v1 unknown protocol", "PROXY UDP4 203.0.113.7 10.0.0.1 1 2\r\n", ProxyHeaderStatus::malformed},
      {"v1 lowercase", "proxy TCP4 203.0.113.7 10.0.0.1 1 2\r\n", ProxyHeaderStatus::malformed},
      {"plain HTTP", "GET / HTTP/1.1\r\n\r\n", ProxyHeaderStatus::malformed},
      {"v2 TCP over IPv4", v2Header(0x21, 0x11, v4Addresses) + "GET", ProxyHeaderStatus::complete, 28, "203.0.113.7"},
      {"v2 TCP over IPv6", v2Header(0x21, 0x21, v6Addresses), ProxyHeaderStatus::complete, 52, "2a00:1450::1"},
      {"v2 extensions after the addresses are skipped", v2Header(0x21, 0x11, v4Addresses + std::string("\x04\x00\x01z", 4)),
       ProxyHeaderStatus::complete, 32, "203.0.113.7"},
      {"v2 LOCAL names no one", v2Header(0x20, 0x00, ""), ProxyHeaderStatus::complete, 16},
      {"v2 UNSPEC names no one", v2Header(0x21, 0x00, "ab"), ProxyHeaderStatus::complete, 18},
      {"v2 still arriving", v2Header(0x21, 0x11, v4Addresses).substr(0, 20), ProxyHeaderStatus::incomplete},
      {"v2 signature still arriving", std::string("\r\n\r\n\0", 5), ProxyHeaderStatus::incomplete},
      {"v2 wrong version", v2Header(0x11, 0x11, v4Addresses), ProxyHeaderStatus::malformed},
      {"v2 unknown command", v2Header(0x22, 0x11, v4Addresses), ProxyHeaderStatus::malformed},
      {"v2 datagram", v2Header(0x21, 0x12, v4Addresses), ProxyHeaderStatus::malformed},
      {"v2 addresses cut short", v2Header(0x21, 0x21, v4Addresses), ProxyHeaderStatus::malformed},
      {"v2 length beyond any header", v2Header(0x21, 0x11, std::string(4000, '\0')), ProxyHeaderStatus::malformed},
  };
  for (const Case& c : cases) {
    ProxyHeader header = parseProxyHeader(c.input);
    EXPECT_EQ(header.status, c.status) << c.what;
    if (c.status != ProxyHeaderStatus::complete) continue;
    EXPECT_EQ(header.consumed, c.consumed) << c.what;
    EXPECT_EQ(header.source, c.source) << c.what;
  }
}

}  // namespace
}  // namespace rankd
