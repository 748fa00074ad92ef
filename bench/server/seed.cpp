// rankd_seed: fills a store with N entries per mode for the benchmarks.
// usage: rankd_seed sqlite <db path> <entries per mode>
//        rankd_seed redis <host:port> <entries per mode> [prefix]
//        rankd_seed crafted <db path> <entries>
// Device i is "dev-<i>" padded to the length of a UUID; its scores are pseudo-random in [10, 1000000),
// except the device "bottom", the last, which scores 1 in both modes and so ranks near the bottom.
// crafted writes the crafted ranking of tests/server/crafted_ranking.h instead: devices 0 to
// entries - 2 with the crafted ids, all scoring 1000000 in mode 0 with arrivals in the attacker's
// order, and "bottom" below them.
#include <hiredis/hiredis.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "crafted_ranking.h"
#include "seeded_device.h"

namespace {

// One seeded entry: its device, nickname, mode, score and arrival.
struct Row {
  std::string device;
  std::string name;
  int mode;
  std::uint64_t score;
  std::uint64_t arrival;
};

// Hands each row to `emit`, a device's rows side by side.
using Emit = std::function<void(const Row&)>;

// The benchmark's usual ranking: `count` devices with an entry in each mode.
void seededRows(std::uint64_t count, const Emit& emit) {
  std::mt19937 random(1);
  std::uint64_t arrival = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string id = i == count - 1 ? "bottom" : bench::seededDeviceId(i);
    std::string name = "p" + std::to_string(i % 100000000);
    for (int mode = 0; mode < 2; ++mode) emit({id, name, mode, i == count - 1 ? 1 : 10 + random() % 999990, ++arrival});
  }
}

void craftedRows(std::uint64_t count, const Emit& emit) {
  std::uint64_t arrival = 0;
  for (std::uint32_t device : rankd::crafted::sendingOrder(static_cast<std::uint32_t>(count - 1))) {
    emit({rankd::crafted::id(device), "x", 0, 1000000, ++arrival});
  }
  emit({"bottom", "bottom", 0, 1, ++arrival});
}

int seedSqlite(const char* path, const std::function<void(const Emit&)>& rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path, &db) != SQLITE_OK) return 1;
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;"
      "CREATE TABLE IF NOT EXISTS devices(device TEXT PRIMARY KEY, name TEXT NOT NULL DEFAULT '',"
      "  so TEXT NOT NULL DEFAULT '', locate TEXT NOT NULL DEFAULT '') WITHOUT ROWID;"
      "CREATE TABLE IF NOT EXISTS entries(device TEXT NOT NULL, mode INTEGER NOT NULL, score INTEGER NOT NULL,"
      "  arrival INTEGER NOT NULL, PRIMARY KEY(device, mode)) WITHOUT ROWID;"
      "DELETE FROM devices; DELETE FROM entries; BEGIN;";
  if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "seed: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  sqlite3_stmt* device = nullptr;
  sqlite3_stmt* entry = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO devices(device, name, so, locate) VALUES(?, ?, 'bench', 'ES')", -1, &device, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO entries(device, mode, score, arrival) VALUES(?, ?, ?, ?)", -1, &entry, nullptr);
  rows([&](const Row& row) {
    // A device's first row names it.
    if (row.mode == 0) {
      sqlite3_bind_text(device, 1, row.device.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(device, 2, row.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(device);
      sqlite3_reset(device);
    }
    sqlite3_bind_text(entry, 1, row.device.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(entry, 2, row.mode);
    sqlite3_bind_int64(entry, 3, static_cast<sqlite3_int64>(row.score));
    sqlite3_bind_int64(entry, 4, static_cast<sqlite3_int64>(row.arrival));
    sqlite3_step(entry);
    sqlite3_reset(entry);
  });
  sqlite3_finalize(device);
  sqlite3_finalize(entry);
  int rc = sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return rc == SQLITE_OK ? 0 : 1;
}

int seedRedis(const std::string& address, std::uint64_t count, const std::string& prefix) {
  std::size_t colon = address.rfind(':');
  redisContext* c = redisConnect(address.substr(0, colon).c_str(), std::atoi(address.c_str() + colon + 1));
  if (!c || c->err) {
    std::fprintf(stderr, "seed: cannot connect to %s\n", address.c_str());
    return 1;
  }
  std::mt19937 random(1);
  std::uint64_t arrival = 0;
  constexpr std::uint64_t kBatch = 1000;
  std::size_t pending = 0;
  for (std::uint64_t start = 0; start < count; start += kBatch) {
    std::array<std::vector<std::string>, 2> zadd{std::vector<std::string>{"ZADD", prefix + "rank:0"},
                                                 std::vector<std::string>{"ZADD", prefix + "rank:1"}};
    std::vector<std::string> hset{"HSET", prefix + "names"};
    for (std::uint64_t i = start; i < std::min(count, start + kBatch); ++i) {
      std::string id = i == count - 1 ? "bottom" : bench::seededDeviceId(i);
      hset.push_back(id);
      hset.push_back("p" + std::to_string(i % 100000000));
      for (int mode = 0; mode < 2; ++mode) {
        std::uint64_t score = i == count - 1 ? 1 : 10 + random() % 999990;
        ++arrival;
        // The service's packing: record * 2^32 + (2^32 - 1 - arrival).
        zadd[mode].push_back(std::to_string(score * 4294967296ULL + (4294967295ULL - arrival)));
        zadd[mode].push_back(id);
      }
    }
    for (auto* command : {&zadd[0], &zadd[1], &hset}) {
      std::vector<const char*> argv;
      std::vector<std::size_t> lengths;
      for (const std::string& a : *command) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
      }
      redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data());
      ++pending;
    }
    while (pending > 30) {
      void* reply = nullptr;
      if (redisGetReply(c, &reply) != REDIS_OK) return 1;
      freeReplyObject(reply);
      --pending;
    }
  }
  while (pending > 0) {
    void* reply = nullptr;
    if (redisGetReply(c, &reply) != REDIS_OK) return 1;
    freeReplyObject(reply);
    --pending;
  }
  redisReply* reply = static_cast<redisReply*>(redisCommand(c, "SET %sseq %llu", prefix.c_str(),
                                                            static_cast<unsigned long long>(arrival)));
  freeReplyObject(reply);
  redisFree(c);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: rankd_seed sqlite|redis|crafted <db path|host:port> <entries per mode> [prefix]\n");
    return 2;
  }
  std::string kind = argv[1];
  std::uint64_t count = std::strtoull(argv[3], nullptr, 10);
  if (kind == "sqlite") return seedSqlite(argv[2], [count](const Emit& emit) { seededRows(count, emit); });
  if (kind == "crafted") return count < 1 ? 2 : seedSqlite(argv[2], [count](const Emit& emit) { craftedRows(count, emit); });
  if (kind == "redis") return seedRedis(argv[2], count, argc > 4 ? argv[4] : "quobs:");
  return 2;
}
