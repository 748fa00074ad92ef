#pragma once
// The tables and columns a working copy must have for the game to run on it.

#include <filesystem>
#include <string>
#include <vector>

namespace quobs {

/// One table the game reads, with every column it reads or writes.
struct TableSchema {
  std::string name;
  std::vector<std::string> columns;
};

/// The four tables of the game database and their columns.
const std::vector<TableSchema>& gameSchema();

/// Opens the file at `path` (read and write, never creating it) and checks that it is an
/// intact SQLite database holding every table and column of gameSchema() and a row in
/// `global`. Returns "" when it is, else why not. Opening it also rolls back a
/// transaction a killed run left unfinished.
std::string checkGameDatabase(const std::filesystem::path& path);

}  // namespace quobs
