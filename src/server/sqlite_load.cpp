#include "server/sqlite_load.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "server/device_id.h"

namespace rankd {

namespace {

// A half-open range of device ids [low, high); an empty `high` is unbounded. Ids sort as bytes.
struct IdRange {
  std::string low;
  std::string high;
};

// Ranges that split ids made of hex digits (UUIDs and the like, lower or upper case) into even parts;
// other ids still land in exactly one range, only less evenly.
std::vector<IdRange> idRanges() {
  std::vector<std::string> bounds;
  for (const char* digits : {"0123456789abcdef", "0123456789ABCDEF"}) {
    for (const char* d = digits; *d; ++d) {
      bounds.push_back(std::string(1, *d));
      bounds.push_back(std::string(1, *d) + "8");
    }
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  std::vector<IdRange> ranges{{"", bounds.front()}};
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    ranges.push_back({bounds[i], i + 1 < bounds.size() ? bounds[i + 1] : ""});
  }
  return ranges;
}

struct LoadedEntry {
  std::uint32_t device;
  RankKey key;
};

// The rows of one id range: devices in id order with a local number each, and their entries.
struct RangeRows {
  std::string packedIds;
  std::vector<std::uint32_t> idEnds;
  std::vector<std::size_t> hashes;
  std::string names;
  std::vector<std::uint32_t> nameEnds;
  std::array<std::vector<LoadedEntry>, kModeCount> entries;
  std::uint64_t highestArrival = 0;
  std::uint64_t skippedRows = 0;
  std::string error;

  std::size_t devices() const { return idEnds.size(); }
  // The local number of a new device, or nullopt for an id too long to keep.
  std::optional<std::uint32_t> addDevice(std::string_view id, std::string_view name, const Ranking& ranking) {
    if (id.size() > device_id::kMaxLength) {
      ++skippedRows;
      return std::nullopt;
    }
    std::size_t start = packedIds.size();
    packedIds.resize(start + device_id::packedBound(id.size()));
    std::size_t size = device_id::pack(id, packedIds.data() + start);
    packedIds.resize(start + size);
    hashes.push_back(ranking.hashPacked(std::string_view(packedIds).substr(start, size)));
    idEnds.push_back(static_cast<std::uint32_t>(packedIds.size()));
    names.append(name);
    nameEnds.push_back(static_cast<std::uint32_t>(names.size()));
    return static_cast<std::uint32_t>(idEnds.size() - 1);
  }
};

std::string_view textOf(sqlite3_stmt* statement, int column) {
  auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return {text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr); }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// Both tables are clustered by device id, so reading a range of each in that order is a merge: each
// entry meets its device without a lookup.
void readRange(sqlite3* db, const IdRange& range, const Ranking& ranking, RangeRows& out) {
  std::string where = range.high.empty() ? " WHERE device >= ?1" : " WHERE device >= ?1 AND device < ?2";
  Statement devices(db, "SELECT device, name FROM devices" + where + " ORDER BY device");
  Statement entries(db, "SELECT device, mode, score, arrival FROM entries" + where + " ORDER BY device, mode");
  if (!devices.get() || !entries.get()) {
    out.error = sqlite3_errmsg(db);
    return;
  }
  for (sqlite3_stmt* s : {devices.get(), entries.get()}) {
    sqlite3_bind_text(s, 1, range.low.data(), static_cast<int>(range.low.size()), SQLITE_STATIC);
    if (!range.high.empty()) sqlite3_bind_text(s, 2, range.high.data(), static_cast<int>(range.high.size()), SQLITE_STATIC);
  }
  int deviceRc = sqlite3_step(devices.get());
  int entryRc = sqlite3_step(entries.get());
  std::string lastId;
  std::optional<std::uint32_t> lastDevice;
  bool haveLast = false;
  auto takeDevice = [&] {
    lastId = textOf(devices.get(), 0);
    lastDevice = out.addDevice(lastId, textOf(devices.get(), 1), ranking);
    haveLast = true;
    deviceRc = sqlite3_step(devices.get());
  };
  while (entryRc == SQLITE_ROW) {
    std::string_view id = textOf(entries.get(), 0);
    // Devices up to this entry's id come first; an entry whose device row is missing still loads.
    while (deviceRc == SQLITE_ROW && textOf(devices.get(), 0) <= id) takeDevice();
    if (!haveLast || lastId != id) {
      lastId = id;
      lastDevice = out.addDevice(lastId, "", ranking);
      haveLast = true;
    }
    int mode = sqlite3_column_int(entries.get(), 1);
    std::int64_t score = sqlite3_column_int64(entries.get(), 2);
    std::int64_t arrival = sqlite3_column_int64(entries.get(), 3);
    RankKey key{static_cast<std::uint32_t>(std::clamp<std::int64_t>(score, 0, UINT32_MAX)),
                static_cast<std::uint64_t>(std::max<std::int64_t>(arrival, 0))};
    // Rows this program never writes (edited by hand) are skipped rather than trusted.
    if (lastDevice && mode >= 0 && mode < kModeCount && score >= 0 && arrival >= 0 && key.score == score &&
        RankIndex::fits(key)) {
      out.entries[mode].push_back({*lastDevice, key});
      out.highestArrival = std::max(out.highestArrival, key.arrival);
    } else {
      ++out.skippedRows;
    }
    entryRc = sqlite3_step(entries.get());
  }
  while (deviceRc == SQLITE_ROW) takeDevice();
  // The code of the step that failed: the message of the connection may already be the other
  // statement's "not an error".
  if (entryRc != SQLITE_DONE) out.error = sqlite3_errstr(entryRc);
  else if (deviceRc != SQLITE_DONE) out.error = sqlite3_errstr(deviceRc);
}

// Opens a read-only connection of a loader thread; null (with `error`) when it fails.
sqlite3* openReader(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    error = "cannot open " + path + " to load it: " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  // Readers opening side by side on a log whose index is being rebuilt are told to wait: let them.
  sqlite3_busy_timeout(db, 5000);
  // A scan reads each page once: a small cache is enough.
  sqlite3_exec(db, "PRAGMA cache_size=-1024", nullptr, nullptr, nullptr);
  return db;
}

}  // namespace

LoadResult loadRanking(sqlite3* db, const std::string& path, Ranking& ranking, unsigned threads) {
  std::vector<IdRange> ranges = idRanges();
  std::vector<RangeRows> rows(ranges.size());
  LoadResult result;
  bool onlyThroughDb = path.empty() || path == ":memory:" || path.starts_with("file:");
  if (onlyThroughDb) {
    for (std::size_t r = 0; r < ranges.size(); ++r) readRange(db, ranges[r], ranking, rows[r]);
  } else {
    std::atomic<std::size_t> next{0};
    std::mutex errorMutex;
    std::string openError;
    auto work = [&] {
      std::string error;
      sqlite3* reader = openReader(path, error);
      if (!reader) {
        std::lock_guard lock(errorMutex);
        openError = error;
        return;
      }
      for (std::size_t r; (r = next.fetch_add(1)) < ranges.size();) readRange(reader, ranges[r], ranking, rows[r]);
      sqlite3_close(reader);
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < std::max(1u, threads); ++t) workers.emplace_back(work);
    work();
    for (std::thread& t : workers) t.join();
    if (!openError.empty()) {
      result.error = openError;
      return result;
    }
  }
  for (const RangeRows& range : rows) {
    if (!range.error.empty()) {
      result.error = "cannot load the ranking: " + range.error;
      return result;
    }
  }

  // Ranges in id order get consecutive handles.
  std::size_t deviceCount = 0;
  for (const RangeRows& range : rows) deviceCount += range.devices();
  ranking.reserve(deviceCount);
  std::vector<std::vector<Ranking::Device>> handles(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    RangeRows& range = rows[r];
    handles[r].resize(range.devices());
    std::uint32_t idStart = 0;
    std::uint32_t nameStart = 0;
    for (std::size_t i = 0; i < range.devices(); ++i) {
      // The index's slots are far apart in memory: ask for the one a few devices ahead early.
      constexpr std::size_t kAhead = 8;
      if (i + kAhead < range.devices()) ranking.prefetchDevice(range.hashes[i + kAhead]);
      std::string_view packed = std::string_view(range.packedIds).substr(idStart, range.idEnds[i] - idStart);
      handles[r][i] = ranking.devicePacked(packed, range.hashes[i]);
      ranking.setName(handles[r][i], std::string_view(range.names).substr(nameStart, range.nameEnds[i] - nameStart));
      idStart = range.idEnds[i];
      nameStart = range.nameEnds[i];
    }
    range.packedIds = {};
    range.idEnds = {};
    range.hashes = {};
    range.names = {};
    range.nameEnds = {};
    result.highestArrival = std::max(result.highestArrival, range.highestArrival);
    result.skippedRows += range.skippedRows;
  }
  // The modes' indexes are independent: gather, sort and build them side by side, each sort itself on
  // several threads.
  unsigned sortThreads = std::max(1u, threads / kModeCount);
  auto buildMode = [&](int mode) {
    std::vector<RankEntry> entries;
    std::size_t count = 0;
    for (const RangeRows& range : rows) count += range.entries[mode].size();
    entries.reserve(count);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (const LoadedEntry& entry : rows[r].entries[mode]) entries.push_back({entry.key, handles[r][entry.device]});
      rows[r].entries[mode] = {};
    }
    ranking.loadMode(mode, std::move(entries), sortThreads);
  };
  std::thread second(buildMode, 1);
  buildMode(0);
  second.join();
  result.ok = true;
  return result;
}

}  // namespace rankd
