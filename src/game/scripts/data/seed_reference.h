#pragma once
// The seed a working copy is made from and brought up to date with: the shipped file when it
// is an intact game database, otherwise one built for this run from the program's own SQL.

#include <filesystem>
#include <string>

#include "game/scripts/data/database.h"

struct sqlite3;

namespace quobs {

/// A seed held in memory for the start-up. Not copyable.
class SeedReference {
 public:
  /// Reads `seedFile`, logging "File found: " or "File does not exist: " and its name. A
  /// missing or damaged file is replaced by a seed built from seedSql(), with one log line.
  SeedReference(const std::filesystem::path& seedFile, const LogSink& log);
  ~SeedReference();
  SeedReference(const SeedReference&) = delete;
  SeedReference& operator=(const SeedReference&) = delete;

  /// A connection on the seed in memory; null only when no seed could be had at all.
  sqlite3* db() const { return db_; }
  /// The bytes of the seed database, as a file holds them; empty when db() is null.
  const std::string& bytes() const { return bytes_; }
  /// True when the shipped file was missing or damaged and the seed was built from the SQL.
  bool rebuilt() const { return rebuilt_; }
  /// A new in-memory connection on a copy of the seed (the caller closes it); null on failure.
  sqlite3* openCopy() const;

 private:
  sqlite3* db_ = nullptr;
  std::string bytes_;
  bool rebuilt_ = false;
};

}  // namespace quobs
