#pragma once

#include <cstdint>
#include <string>

#include "server/ranking.h"

struct sqlite3;

namespace rankd {

/// What reading the embedded store's tables at start found.
struct LoadResult {
  /// False when a read failed; `error` says why and the ranking is incomplete.
  bool ok = false;
  std::string error;
  /// Highest arrival of any entry read, 0 when there is none.
  std::uint64_t highestArrival = 0;
  /// Rows this program never writes (a mode other than 0 or 1, a score or arrival out of range, an
  /// overlong device id), left in the file and out of the ranking.
  std::uint64_t skippedRows = 0;
};

/// Reads every device and entry of the database at `path` into the empty `ranking`. Key ranges of the
/// device ids are read side by side on read-only connections of their own, on up to `threads`
/// threads; a database only `db` can see (":memory:") is read through `db` on this thread.
LoadResult loadRanking(sqlite3* db, const std::string& path, Ranking& ranking, unsigned threads);

}  // namespace rankd
