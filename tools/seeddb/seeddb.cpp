// Builds a fresh SQLite database from a SQL script: seeddb <script.sql> <out.db>.
// The file is made beside the target and renamed into place, so an interrupted
// build never leaves a half-made seed behind.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int fail(const std::string& message) {
  std::cerr << "seeddb: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: seeddb <script.sql> <out.db>");
  const std::filesystem::path script = argv[1];
  const std::filesystem::path out = argv[2];
  const std::filesystem::path temp = out.string() + ".tmp";

  std::ifstream in(script, std::ios::binary);
  if (!in) return fail("cannot read " + script.string());
  std::stringstream sql;
  sql << in.rdbuf();

  std::error_code ec;
  std::filesystem::remove(temp, ec);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return fail("cannot create " + temp.string() + ": " + message);
  }
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    sqlite3_close(db);
    std::filesystem::remove(temp, ec);
    return fail(script.string() + ": " + message);
  }
  if (sqlite3_close(db) != SQLITE_OK) return fail("cannot close " + temp.string());

  std::filesystem::rename(temp, out, ec);
  if (ec) return fail("cannot rename to " + out.string() + ": " + ec.message());
  return 0;
}
