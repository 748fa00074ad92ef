#pragma once
// Making and keeping the player's working copy of the game database.

#include <filesystem>

#include "game/scripts/data/database.h"

namespace quobs {

class SeedReference;

/// How long a connection waits for another program's lock before it gives up.
inline constexpr int kBusyTimeoutMs = 3000;

/// What the run may do with the working copy.
enum class Session {
  /// Read and write the working copy.
  ReadWrite,
  /// Read the working copy and store nothing: it is locked by another program or write-protected.
  ReadOnly,
  /// The working copy cannot even be read for another program's lock: run on the seed's values
  /// and store nothing.
  SeedValues,
};

/// The outcome of makeWorkingCopy.
struct WorkingCopy {
  /// Found, Copied or Failed, as the database reports it.
  CopyResult result = CopyResult::Failed;
  /// What the run may do with the file it opens.
  Session session = Session::ReadWrite;
};

/// Makes sure `working` is a game database the run can use, logging "File found: " or "File
/// does not exist: " for it. A copy whose `global` row reads is kept (Found): tables and columns
/// of the seed it lacks are added with the seed's defaults, damage elsewhere is logged and left
/// alone, and a lock held past kBusyTimeoutMs makes the session read-only. Only a file that is no
/// game database at all (not SQLite, truncated, no `global` table or row, a directory) is moved
/// aside as "<name>.corrupt-<UTC time>" with its journal, naming the kept file in the log, unless
/// the same bytes are kept already; then, as when there is none, the seed is written in its
/// place through a synced temporary file (Copied). Copy failures log "writeFileName open
/// error!", "read error!" or "write error!" (Failed).
WorkingCopy makeWorkingCopy(const SeedReference& seed, const std::filesystem::path& working, const LogSink& log);

}  // namespace quobs
