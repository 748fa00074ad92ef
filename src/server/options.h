#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/http_server.h"
#include "server/messages.h"

namespace rankd {

/// Everything the command line sets.
struct Options {
  ServerOptions server;
  Limits limits;
  /// SQLite file of the embedded store.
  std::string db = "quobs-rankd.db";
  /// Bound of each embedded-store connection's page cache, in MiB.
  std::size_t cacheMb = 8;
  /// Redis address "host:port"; empty for the embedded store.
  std::string redis;
  /// Sentinels "host:port,..." that name the Redis primary; empty when `redis` names it.
  std::string redisSentinels;
  /// The name the Sentinels know the primary by.
  std::string redisMaster;
  /// Replicas each write must reach before it is acknowledged; -1 until set (then 1 with Sentinels, 0
  /// without).
  int redisMinReplicas = -1;
  /// Listings from a replica that holds what the primary had at most this many seconds ago. Unset:
  /// listings read the primary.
  std::optional<double> redisReadReplicas;
  /// Prefix of every Redis key.
  std::string redisPrefix = "quobs:";
  /// How long a Redis-backed instance reuses the ten best it read, in milliseconds (0 = never).
  double redisCacheMs = 100;
  /// Longest time for one Redis call, from when a request asks for it to the last byte of the reply,
  /// in milliseconds.
  double redisTimeoutMs = 250;
  /// Connections (each with a thread of its own) the Redis calls run on.
  unsigned redisConnections = 8;
  /// Token-bucket refill per second and burst, per device and per client address; a rate of 0 is off.
  double deviceRate = 2;
  double deviceBurst = 20;
  double addressRate = 50;
  double addressBurst = 200;
  /// Most keys each rate limiter holds; beyond it the least recently used key is forgotten.
  std::size_t rateKeys = 1 << 20;
  /// Most memory each rate limiter's table takes, in MiB; beyond it the least recently used keys go.
  std::size_t rateMemoryMb = 32;
  bool help = false;
};

/// Parses the arguments after the program name; nullopt with `error` set on a bad flag.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
/// The --help text.
std::string usage();
/// Splits "host:port" or "[v6]:port"; false when it does not parse.
bool splitHostPort(const std::string& text, std::string& host, int& port);

}  // namespace rankd
