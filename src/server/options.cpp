#include "server/options.h"

#include <charconv>

#include "server/redis_sentinel.h"
#include "server/redis_store.h"

namespace rankd {

namespace {

// Accepts the text only when all of it is one number that fits T. from_chars skips no leading
// blanks and takes no plus sign, and the end test refuses leftovers. An out that could not be
// parsed stays unchanged, but "10x" stores 10 and then returns false, so the result must be
// checked before out is used.
template <typename T>
bool parseNumber(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool splitHostPort(const std::string& text, std::string& host, int& port) {
  // Splitting at the last colon leaves the colons of a bracketed IPv6 address in the host:
  // "[::1]:8765" gives ::1 and 8765 once the brackets are removed.
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // By now host, and perhaps port, have been written even if the answer is false.
  return !host.empty() && parseNumber(text.substr(colon + 1), port) && port >= 0 && port <= 65535;
}

std::string usage() {
  return "usage: quobs-rankd [flags]\n"
         "  --listen HOST:PORT     address to serve on (default 127.0.0.1:8765; port 0 picks one)\n"
         "  --db PATH              SQLite file of the embedded store (default quobs-rankd.db)\n"
         "  --cache-mb MB          page cache of each SQLite connection (default 8)\n"
         "  --redis HOST:PORT      use the shared Redis store instead of the embedded one\n"
         "  --redis-sentinel LIST  Sentinels HOST:PORT,... that name the Redis primary and announce its moves,\n"
         "                         instead of --redis\n"
         "  --redis-master NAME    the primary's name at the Sentinels (needed with --redis-sentinel)\n"
         "  --redis-min-replicas N a write is acknowledged once N replicas have it (WAIT) within the timeout,\n"
         "                         else 503 (default 1 with --redis-sentinel, 0 otherwise)\n"
         "  --redis-read-replicas S listings from a replica the Sentinels list while it holds what the\n"
         "                         primary had at most S seconds ago (checked four times a second), else\n"
         "                         from the primary (needs --redis-sentinel)\n"
         "  --redis-prefix TEXT    prefix of every Redis key (default quobs:)\n"
         "  --redis-cache-ms MS    how long the ten best read from Redis are reused (default 100)\n"
         "  --redis-timeout-ms MS  longest time for one Redis call, asked to last byte of the reply; then 503\n"
         "                         until Redis answers in time (default 250)\n"
         "  --redis-connections N  connections to Redis, each with a thread of its own (default 8)\n"
         "  --workers N            HTTP worker threads (default: one per core)\n"
         "  --max-body BYTES       largest request body (default 4096)\n"
         "  --max-record N         highest score accepted (default 1000000)\n"
         "  --device-rate R        requests a second per device, 0 for no limit (default 2)\n"
         "  --device-burst N       requests a device may make at once (default 20)\n"
         "  --address-rate R       requests a second per client address, 0 for no limit (default 50)\n"
         "  --address-burst N      requests an address may make at once (default 200)\n"
         "  --rate-keys N          keys each rate limiter holds, least recently used forgotten first\n"
         "                         (default 1048576)\n"
         "  --rate-memory-mb MB    memory each rate limiter's table takes at most, least recently used keys\n"
         "                         forgotten first (default 32)\n"
         "  --idle-timeout S       close keep-alive connections idle this long (default 30)\n"
         "  --request-timeout S    a request not complete this long after its first byte gets 408 (default 10)\n"
         "  --max-connections N    connections open at once; at the cap the longest-waiting is shed\n"
         "                         (default 10000, cut to the descriptor limit)\n"
         "  --max-output BYTES     answer bytes buffered for slow readers in all; beyond it the readers that\n"
         "                         stalled first are closed (default 67108864)\n"
         "  --drain-timeout S      on SIGTERM, time given to requests in flight (default 10)\n"
         "  --trusted-proxy CIDR   a proxy (address or range, IPv4 or IPv6; repeatable) whose X-Forwarded-For\n"
         "                         names the client: the right-most address in it not itself trusted\n"
         "  --proxy-protocol       trusted proxies open each connection with a PROXY header (v1 or v2),\n"
         "                         which names the client instead\n"
         "  --allow-origin ORIGIN  pages of ORIGIN (scheme://host[:port]; repeatable) may read the answers to\n"
         "                         the game's messages across origins (CORS, no credentials)\n"
         "  --web-root DIR         serve the files of DIR (the built page) on every path that is not the\n"
         "                         service's own\n"
         "  --quiet                no request log\n"
         "  --help                 this text\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") {
      o.help = true;
      continue;
    }
    if (flag == "--quiet") {
      o.server.logFd = -1;
      continue;
    }
    if (flag == "--proxy-protocol") {
      o.server.proxyProtocol = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = flag.starts_with("--") ? flag + " needs a value" : "unknown argument " + flag;
      return std::nullopt;
    }
    const std::string& value = args[++i];
    bool ok = true;
    if (flag == "--listen") {
      int port = 0;
      ok = splitHostPort(value, o.server.host, port);
      o.server.port = static_cast<std::uint16_t>(port);
    } else if (flag == "--trusted-proxy") {
      ok = o.server.trustedProxies.add(value);
    } else if (flag == "--allow-origin") {
      ok = o.server.cors.allow(value);
    } else if (flag == "--web-root") {
      ok = !value.empty();
      o.server.webRoot = value;
    } else if (flag == "--db") {
      o.db = value;
    } else if (flag == "--cache-mb") {
      ok = parseNumber(value, o.cacheMb) && o.cacheMb >= 1 && o.cacheMb <= 65536;
    } else if (flag == "--redis") {
      std::string host;
      int port = 0;
      ok = splitHostPort(value, host, port);
      o.redis = value;
    } else if (flag == "--redis-sentinel") {
      std::vector<RedisEndpoint> sentinels;
      ok = parseEndpointList(value, sentinels);
      o.redisSentinels = value;
    } else if (flag == "--redis-master") {
      ok = !value.empty();
      o.redisMaster = value;
    } else if (flag == "--redis-min-replicas") {
      ok = parseNumber(value, o.redisMinReplicas) && o.redisMinReplicas >= 0 && o.redisMinReplicas <= 64;
    } else if (flag == "--redis-read-replicas") {
      double seconds = 0;
      ok = parseNumber(value, seconds) && seconds >= 0 && seconds <= 3600;
      o.redisReadReplicas = seconds;
    } else if (flag == "--redis-prefix") {
      o.redisPrefix = value;
    } else if (flag == "--redis-cache-ms") {
      ok = parseNumber(value, o.redisCacheMs) && o.redisCacheMs >= 0 && o.redisCacheMs <= 60000;
    } else if (flag == "--redis-timeout-ms") {
      ok = parseNumber(value, o.redisTimeoutMs) && o.redisTimeoutMs >= 1 && o.redisTimeoutMs <= 60000;
    } else if (flag == "--redis-connections") {
      ok = parseNumber(value, o.redisConnections) && o.redisConnections >= 1 && o.redisConnections <= 256;
    } else if (flag == "--workers") {
      ok = parseNumber(value, o.server.workers) && o.server.workers <= 1024;
    } else if (flag == "--max-body") {
      ok = parseNumber(value, o.limits.maxBody) && o.limits.maxBody >= 64 && o.limits.maxBody <= (1 << 20);
    } else if (flag == "--max-record") {
      // The Redis sort key packs the record into 21 bits; the same bound keeps both backends alike.
      ok = parseNumber(value, o.limits.maxRecord) && o.limits.maxRecord <= RedisStore::kMaxRecord;
    } else if (flag == "--device-rate") {
      ok = parseNumber(value, o.deviceRate) && o.deviceRate >= 0;
    } else if (flag == "--device-burst") {
      ok = parseNumber(value, o.deviceBurst) && o.deviceBurst >= 1;
    } else if (flag == "--address-rate") {
      ok = parseNumber(value, o.addressRate) && o.addressRate >= 0;
    } else if (flag == "--address-burst") {
      ok = parseNumber(value, o.addressBurst) && o.addressBurst >= 1;
    } else if (flag == "--rate-keys") {
      ok = parseNumber(value, o.rateKeys) && o.rateKeys >= 1;
    } else if (flag == "--rate-memory-mb") {
      ok = parseNumber(value, o.rateMemoryMb) && o.rateMemoryMb >= 1 && o.rateMemoryMb <= 65536;
    } else if (flag == "--request-timeout") {
      ok = parseNumber(value, o.server.requestSeconds) && o.server.requestSeconds > 0;
    } else if (flag == "--max-connections") {
      ok = parseNumber(value, o.server.maxConnections) && o.server.maxConnections >= 1;
    } else if (flag == "--max-output") {
      ok = parseNumber(value, o.server.maxOutputBytes) && o.server.maxOutputBytes >= 65536;
    } else if (flag == "--idle-timeout") {
      ok = parseNumber(value, o.server.idleSeconds) && o.server.idleSeconds > 0;
    } else if (flag == "--drain-timeout") {
      ok = parseNumber(value, o.server.drainSeconds) && o.server.drainSeconds >= 0;
    } else {
      error = "unknown flag " + flag;
      return std::nullopt;
    }
    if (!ok) {
      error = "bad value for " + flag + ": " + value;
      return std::nullopt;
    }
  }
  // Without a trusted peer every connection would be read as plain HTTP and the flag would do nothing.
  if (o.server.proxyProtocol && o.server.trustedProxies.empty()) {
    error = "--proxy-protocol needs --trusted-proxy";
    return std::nullopt;
  }
  if (!o.redis.empty() && !o.redisSentinels.empty()) {
    error = "--redis and --redis-sentinel name the primary two ways; give one";
    return std::nullopt;
  }
  if (o.redisSentinels.empty() != o.redisMaster.empty()) {
    error = "--redis-sentinel and --redis-master go together";
    return std::nullopt;
  }
  if (o.redisReadReplicas && o.redisSentinels.empty()) {
    error = "--redis-read-replicas needs --redis-sentinel, which names the replicas";
    return std::nullopt;
  }
  if (o.redisMinReplicas < 0) o.redisMinReplicas = o.redisSentinels.empty() ? 0 : 1;
  return o;
}

}  // namespace rankd
