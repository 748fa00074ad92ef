/*
 * Gives the database tests their scratch directory, log search, script runner and raw file reader.
 */
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

namespace quobs::test {

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so `pattern` must be a writable string and afterwards holds
  // the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "quobs-db-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error_code a failed removal is not thrown, which from a destructor would end the
  // program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path resourceDir() { return QUOBS_TEST_RESOURCE_DIR; }

bool LogLines::contains(std::string_view part) const {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

void runSql(const std::filesystem::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  // Asserted last because a failing ASSERT_EQ returns at once and would skip the free and close
  // above.
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quobs::test
