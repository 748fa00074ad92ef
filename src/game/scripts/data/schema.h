#pragma once
// The tables and columns the game reads and writes, checks of a database against them, and bringing an
// older working copy up to the seed's schema.

#include <string>
#include <vector>

struct sqlite3;

namespace quobs {

/// One table the game reads, with every column it reads or writes.
struct TableSchema {
  std::string name;
  std::vector<std::string> columns;
};

/// The tables of the game database and their columns.
const std::vector<TableSchema>& gameSchema();

/// Whether `db` is an intact game database: no damage anywhere, every table and column of
/// gameSchema(), a row in `global`. Returns "" when it is, else why not. Seeds must pass it.
std::string checkGameDatabase(sqlite3* db);

/// The first problem an integrity check of `db` finds, "" when it finds none.
std::string damageFound(sqlite3* db);

/// Adds to `working` every table and column of `seed` that it lacks: a table with the seed's
/// declaration and rows, a column with the seed's declared type and default. Stored values are
/// never changed. Meant to run inside the caller's transaction; returns "" or the first error,
/// and lists what it added ("column global.fx", "table premios_caja") in `added`.
std::string addMissingFromSeed(sqlite3* working, sqlite3* seed, std::vector<std::string>& added);

}  // namespace quobs
