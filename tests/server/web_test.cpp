// The service for browsers: CORS on the messages, and the built page served from --web-root.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "server/options.h"
#include "server/static_files.h"
#include "test_support.h"

namespace rankd::test {
namespace {

// One answer read off a connection the server closes: status, headers (names in lower case) and body.
struct Answer {
  int status = 0;
  std::map<std::string, std::string> headers;
  std::string body;
  bool has(const std::string& name) const { return headers.count(name) > 0; }
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

Answer parseAnswer(const std::string& text) {
  Answer answer;
  std::size_t end = text.find("\r\n\r\n");
  if (!text.starts_with("HTTP/1.1 ") || end == std::string::npos) return answer;
  answer.status = std::stoi(text.substr(9, 3));
  std::size_t line = text.find("\r\n") + 2;
  while (line < end) {
    std::size_t next = text.find("\r\n", line);
    std::string header = text.substr(line, next - line);
    std::size_t colon = header.find(':');
    std::string name = header.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    answer.headers[name] = header.substr(colon + 2);
    line = next + 2;
  }
  answer.body = text.substr(end + 4);
  return answer;
}

Answer exchange(std::uint16_t port, const std::string& method, const std::string& target,
                const std::string& headers = "", const std::string& body = "") {
  std::string bytes = method + " " + target + " HTTP/1.1\r\nHost: rank.test\r\n" + headers;
  if (!body.empty()) bytes += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  return parseAnswer(rawExchange(port, bytes + "Connection: close\r\n\r\n" + body));
}

void writeFile(const std::string& path, const std::string& contents) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

// A built page: index.html, a program with both precompressed siblings, a directory without an index,
// a file named like a route of the service, and beside the root a secret that links inside lead to.
struct Site {
  TempDir dir;
  std::string root = dir.path() + "/site";
  Site() {
    writeFile(root + "/index.html", "<!DOCTYPE html>page");
    writeFile(root + "/quobs.wasm", std::string("\0asm\1\0\0\0", 8));
    writeFile(root + "/quobs.js", "plain script");
    writeFile(root + "/quobs.js.gz", "gzip script");
    writeFile(root + "/quobs.js.br", "brotli script");
    writeFile(root + "/art/empty/.keep", "");
    writeFile(root + "/.hidden", "SECRET hidden");
    writeFile(root + "/healthz", "a file in the way of a route");
    writeFile(dir.path() + "/secret.txt", "SECRET outside");
    symlink((dir.path() + "/secret.txt").c_str(), (root + "/leak.txt").c_str());
    symlink(dir.path().c_str(), (root + "/up").c_str());
    symlink((root + "/quobs.js").c_str(), (root + "/alias.js").c_str());
  }
};

HarnessOptions serving(const std::string& root) {
  HarnessOptions options;
  options.server.webRoot = root;
  return options;
}

TEST(WebRoot, HostilePathsNeverLeaveTheRoot) {
  Site site;
  Harness harness(Backend::sqlite, nullptr, serving(site.root));
  struct Case {
    const char* target;
    int status;
  };
  const Case cases[] = {
      {"/../secret.txt", 404},
      {"/%2e%2e/secret.txt", 404},
      {"/%2E%2E%2Fsecret.txt", 404},
      {"/..%2fsecret.txt", 404},
      {"/art/../../secret.txt", 404},
      {"/art/%2e%2e/%2e%2e/secret.txt", 404},
      // Escaped twice: the name "%2e%2e" itself, which is no file.
      {"/%252e%252e/secret.txt", 404},
      {"/index.html%00.js", 404},
      {"/%5c..%5csecret.txt", 404},
      {"/leak.txt", 404},
      {"/up/secret.txt", 404},
      {"/.hidden", 404},
      {"/art/", 404},
      {"/art", 404},
      {"/missing.js", 404},
      {"/bad%zzescape", 400},
  };
  for (const Case& c : cases) {
    Answer answer = exchange(harness.port(), "GET", c.target);
    EXPECT_EQ(answer.status, c.status) << c.target;
    EXPECT_EQ(answer.body.find("SECRET"), std::string::npos) << c.target;
  }
  // A link that stays inside is followed.
  EXPECT_EQ(exchange(harness.port(), "GET", "/alias.js").body, "plain script");
}

TEST(WebRoot, FilesComeWithTheirTypesAndTheRoutesKeepTheirPaths) {
  Site site;
  Harness harness(Backend::sqlite, nullptr, serving(site.root));
  struct Case {
    const char* target;
    const char* type;
    const char* body;
  };
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "<!DOCTYPE html>page"},
      {"/index.html?v=2", "text/html; charset=utf-8", "<!DOCTYPE html>page"},
      {"/quobs.wasm", "application/wasm", nullptr},
      {"/quobs.js", "text/javascript; charset=utf-8", "plain script"},
  };
  for (const Case& c : cases) {
    Answer answer = exchange(harness.port(), "GET", c.target);
    EXPECT_EQ(answer.status, 200) << c.target;
    EXPECT_EQ(answer.header("content-type"), c.type) << c.target;
    if (c.body) {
      EXPECT_EQ(answer.body, c.body) << c.target;
    }
  }
  EXPECT_EQ(exchange(harness.port(), "GET", "/quobs.wasm").body, std::string("\0asm\1\0\0\0", 8));

  // The service's paths are answered by the service, whatever the root holds.
  Answer health = exchange(harness.port(), "GET", "/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, R"({"success":true})");
  EXPECT_EQ(harness.registerDevice("web-1", "Ann").status, 200);
  EXPECT_EQ(harness.topTen(0, "web-1").status, 200);
  EXPECT_EQ(exchange(harness.port(), "POST", "/index.html", "", "{}").status, 405);
}

TEST(WebRoot, PrecompressedSiblingsGoToClientsThatTakeThem) {
  Site site;
  Harness harness(Backend::sqlite, nullptr, serving(site.root));
  struct Case {
    const char* acceptEncoding;
    const char* body;
    const char* coding;
  };
  const Case cases[] = {
      {nullptr, "plain script", nullptr},
      {"identity", "plain script", nullptr},
      {"gzip", "gzip script", "gzip"},
      {"gzip, deflate, br", "brotli script", "br"},
      {"br;q=0, gzip;q=0.5", "gzip script", "gzip"},
      {"BR;Q=1.0", "brotli script", "br"},
      {"*", "brotli script", "br"},
      {"*;q=0", "plain script", nullptr},
      {"gzip;q=0, br;q=0.000", "plain script", nullptr},
  };
  for (const Case& c : cases) {
    std::string headers = c.acceptEncoding ? std::string("Accept-Encoding: ") + c.acceptEncoding + "\r\n" : "";
    Answer answer = exchange(harness.port(), "GET", "/quobs.js", headers);
    std::string label = c.acceptEncoding ? c.acceptEncoding : "(none)";
    EXPECT_EQ(answer.body, c.body) << label;
    EXPECT_EQ(answer.header("content-encoding"), c.coding ? c.coding : "") << label;
    EXPECT_EQ(answer.header("content-type"), "text/javascript; charset=utf-8") << label;
    EXPECT_EQ(answer.header("vary"), "Accept-Encoding") << label;
  }
  // A file without siblings is sent as it is.
  Answer page = exchange(harness.port(), "GET", "/", "Accept-Encoding: br, gzip\r\n");
  EXPECT_EQ(page.body, "<!DOCTYPE html>page");
  EXPECT_FALSE(page.has("content-encoding"));
}

TEST(WebRoot, EachRepresentationRevalidatesByItsOwnTag) {
  Site site;
  Harness harness(Backend::sqlite, nullptr, serving(site.root));
  Answer plain = exchange(harness.port(), "GET", "/quobs.js");
  Answer gzip = exchange(harness.port(), "GET", "/quobs.js", "Accept-Encoding: gzip\r\n");
  ASSERT_FALSE(plain.header("etag").empty());
  EXPECT_NE(plain.header("etag"), gzip.header("etag"));
  EXPECT_EQ(plain.header("cache-control"), "no-cache");

  struct Case {
    std::string ifNoneMatch;
    const char* acceptEncoding;
    int status;
  };
  const Case cases[] = {
      {plain.header("etag"), "", 304},
      {"W/" + plain.header("etag"), "", 304},
      {"\"other\", " + plain.header("etag"), "", 304},
      {"*", "", 304},
      {"\"other\"", "", 200},
      // The gzip tag does not match the plain answer, nor the other way round.
      {gzip.header("etag"), "", 200},
      {plain.header("etag"), "gzip", 200},
      {gzip.header("etag"), "gzip", 304},
  };
  for (const Case& c : cases) {
    std::string headers = "If-None-Match: " + c.ifNoneMatch + "\r\n";
    if (*c.acceptEncoding) headers += std::string("Accept-Encoding: ") + c.acceptEncoding + "\r\n";
    Answer answer = exchange(harness.port(), "GET", "/quobs.js", headers);
    EXPECT_EQ(answer.status, c.status) << c.ifNoneMatch << " / " << c.acceptEncoding;
    if (c.status == 304) {
      EXPECT_EQ(answer.body, "") << c.ifNoneMatch;
      EXPECT_FALSE(answer.has("content-length")) << c.ifNoneMatch;
      EXPECT_FALSE(answer.header("etag").empty()) << c.ifNoneMatch;
    }
  }

  // A new build of the file gets a new tag, so the old one is answered in full.
  writeFile(site.root + "/quobs.js", "plain script, next build");
  Answer rebuilt = exchange(harness.port(), "GET", "/quobs.js", "If-None-Match: " + plain.header("etag") + "\r\n");
  EXPECT_EQ(rebuilt.status, 200);
  EXPECT_EQ(rebuilt.body, "plain script, next build");
}

TEST(WebRoot, HeadAndPipelinedRequestsAfterALargeFile) {
  Site site;
  // Larger than the kernel's send buffer many times over, so it goes out over many writes.
  std::string big(3 << 20, 'x');
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + (i / 4096) % 26);
  writeFile(site.root + "/quobs.data", big);
  Harness harness(Backend::sqlite, nullptr, serving(site.root));

  Answer head = exchange(harness.port(), "HEAD", "/quobs.data");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-length"), std::to_string(big.size()));
  EXPECT_EQ(head.header("content-type"), "application/octet-stream");
  EXPECT_EQ(head.body, "");

  const std::string get = "GET /quobs.data HTTP/1.1\r\nHost: rank.test\r\n\r\n";
  std::string text = rawExchange(harness.port(), get + "HEAD /quobs.js HTTP/1.1\r\nHost: rank.test\r\n\r\n" +
                                                     "GET /healthz HTTP/1.1\r\nHost: rank.test\r\nConnection: close\r\n\r\n");
  Answer first = parseAnswer(text);
  ASSERT_EQ(first.status, 200);
  ASSERT_GE(first.body.size(), big.size());
  EXPECT_TRUE(first.body.compare(0, big.size(), big) == 0) << "the file's bytes, in order";
  Answer second = parseAnswer(first.body.substr(big.size()));
  EXPECT_EQ(second.status, 200);
  EXPECT_EQ(second.header("content-length"), "12");
  Answer third = parseAnswer(second.body);
  EXPECT_EQ(third.status, 200);
  EXPECT_EQ(third.body, R"({"success":true})");
}

constexpr const char* kPage = "http://page.test:8080";

HarnessOptions allowing(std::vector<std::string> origins) {
  HarnessOptions options;
  for (const std::string& origin : origins) EXPECT_TRUE(options.server.cors.allow(origin)) << origin;
  return options;
}

TEST(Cors, OnlyAListedOriginReadsTheMessages) {
  Harness harness(Backend::sqlite, nullptr, allowing({kPage, "https://other.test"}));
  const std::string registration = R"({"deviceID":"d1","so":"web","locate":"ES","username":"Ann"})";
  struct Case {
    const char* method;
    const char* target;
    const char* origin;
    bool allowed;
  };
  const Case cases[] = {
      {"GET", "/quobs/records/time/json/10/d1", kPage, true},
      {"GET", "/quobs/records/move/json/10/d1", "https://other.test", true},
      // A write, answered once the store has it.
      {"POST", "/quobs/device/register", kPage, true},
      {"GET", "/quobs/records/time/json/10/d1", "http://page.test:8081", false},
      {"GET", "/quobs/records/time/json/10/d1", "http://evil.test", false},
      {"POST", "/quobs/device/register", "null", false},
      {"GET", "/quobs/records/time/json/10/d1", nullptr, false},
  };
  for (const Case& c : cases) {
    std::string headers = c.origin ? std::string("Origin: ") + c.origin + "\r\n" : "";
    Answer answer = exchange(harness.port(), c.method, c.target, headers,
                             std::string(c.method) == "POST" ? registration : "");
    std::string label = std::string(c.target) + " from " + (c.origin ? c.origin : "(none)");
    EXPECT_EQ(answer.status, 200) << label;
    EXPECT_EQ(answer.header("access-control-allow-origin"), c.allowed ? c.origin : "") << label;
    EXPECT_EQ(answer.header("vary"), "Origin") << label;
    EXPECT_FALSE(answer.has("access-control-allow-credentials")) << label;
  }
  // Nothing but the messages is shared.
  for (const char* target : {"/healthz", "/metrics"}) {
    Answer answer = exchange(harness.port(), "GET", target, std::string("Origin: ") + kPage + "\r\n");
    EXPECT_FALSE(answer.has("access-control-allow-origin")) << target;
  }
}

TEST(Cors, PreflightsAreAnsweredForListedOriginsOnly) {
  Harness harness(Backend::sqlite, nullptr, allowing({kPage}));
  const std::string ask = "Access-Control-Request-Method: POST\r\nAccess-Control-Request-Headers: content-type\r\n";
  for (const char* target : {"/quobs/device/register", "/quobs/record/json/new/"}) {
    Answer answer = exchange(harness.port(), "OPTIONS", target, std::string("Origin: ") + kPage + "\r\n" + ask);
    EXPECT_EQ(answer.status, 204) << target;
    EXPECT_EQ(answer.header("access-control-allow-origin"), kPage) << target;
    EXPECT_EQ(answer.header("access-control-allow-methods"), "POST") << target;
    EXPECT_EQ(answer.header("access-control-allow-headers"), "Content-Type, Accept") << target;
    EXPECT_FALSE(answer.header("access-control-max-age").empty()) << target;
    EXPECT_EQ(answer.header("vary"), "Origin") << target;
    EXPECT_FALSE(answer.has("access-control-allow-credentials")) << target;
    EXPECT_FALSE(answer.has("content-length")) << target;
  }
  Answer listing = exchange(harness.port(), "OPTIONS", "/quobs/records/move/json/10/d1",
                            std::string("Origin: ") + kPage + "\r\nAccess-Control-Request-Method: GET\r\n");
  EXPECT_EQ(listing.status, 204);
  EXPECT_EQ(listing.header("access-control-allow-methods"), "GET, HEAD");

  // Not listed, not a preflight, or not a message: the method is refused, and only a listed origin
  // may read that refusal of a message.
  struct Refused {
    const char* target;
    std::string headers;
    int status;
    bool shared;
  };
  const Refused refused[] = {
      {"/quobs/device/register", "Origin: http://evil.test\r\n" + ask, 405, false},
      {"/quobs/device/register", std::string("Origin: ") + kPage + "\r\n", 405, true},
      {"/healthz", std::string("Origin: ") + kPage + "\r\n" + ask, 405, false},
      {"/elsewhere", std::string("Origin: ") + kPage + "\r\n" + ask, 404, false},
  };
  for (const Refused& r : refused) {
    Answer answer = exchange(harness.port(), "OPTIONS", r.target, r.headers);
    EXPECT_EQ(answer.status, r.status) << r.target << " " << r.headers;
    EXPECT_EQ(answer.has("access-control-allow-origin"), r.shared) << r.target << " " << r.headers;
    EXPECT_FALSE(answer.has("access-control-max-age")) << r.target << " " << r.headers;
  }
}

TEST(Cors, WithoutListedOriginsAnswersSayNothingOfOrigins) {
  Harness harness(Backend::sqlite, nullptr, HarnessOptions{});
  Answer answer = exchange(harness.port(), "GET", "/quobs/records/time/json/10/d1", std::string("Origin: ") + kPage + "\r\n");
  EXPECT_EQ(answer.status, 200);
  EXPECT_FALSE(answer.has("access-control-allow-origin"));
  EXPECT_FALSE(answer.has("vary"));
}

TEST(Cors, TheFlagTakesOriginsOnly) {
  struct Case {
    const char* origin;
    bool accepted;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", true},
      {"https://quobs.example.org", true},
      {"http://[::1]:8080", true},
      // A wildcard would share the messages with every page on the web.
      {"*", false},
      {"null", false},
      {"https://quobs.example.org/", false},
      {"https://quobs.example.org/game", false},
      {"https://user@quobs.example.org", false},
      {"quobs.example.org", false},
      {"ftp://quobs.example.org", false},
      {"https://", false},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<Options> options = parseOptions({"--allow-origin", c.origin}, error);
    EXPECT_EQ(options.has_value(), c.accepted) << c.origin << " " << error;
  }
  // Written as a browser sends it, whatever the case given.
  std::string error;
  std::optional<Options> options = parseOptions({"--allow-origin", "HTTPS://Quobs.Example.org"}, error);
  ASSERT_TRUE(options);
  EXPECT_NE(options->server.cors.answerHeaders("https://quobs.example.org").find("Allow-Origin"), std::string::npos);
}

}  // namespace
}  // namespace rankd::test
