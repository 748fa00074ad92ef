#include "game/scripts/data/seed_reference.h"

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "game/scripts/data/schema.h"
#include "game/scripts/data/seed_sql.h"

namespace quobs {
namespace {

// An in-memory connection holding a copy of `bytes`; null when SQLite cannot take them.
sqlite3* memoryDatabase(const std::string& bytes) {
  if (bytes.empty()) return nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (!copy) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  std::memcpy(copy, bytes.data(), bytes.size());
  // SQLite owns the copy from here on, whatever the result.
  if (sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                          static_cast<sqlite3_int64>(bytes.size()),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

// The seed built from the SQL compiled into the program, as file bytes; "" and `why` on failure.
std::string bytesFromOwnSql(std::string& why) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    why = "out of memory";
    sqlite3_close_v2(db);
    return {};
  }
  std::string bytes;
  char* error = nullptr;
  const std::string sql(seedSql());
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    why = error ? error : sqlite3_errmsg(db);
  } else {
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(db, "main", &size, 0);
    if (image) bytes.assign(reinterpret_cast<const char*>(image), static_cast<std::size_t>(size));
    else why = "cannot serialize";
    sqlite3_free(image);
  }
  sqlite3_free(error);
  sqlite3_close_v2(db);
  return bytes;
}

}  // namespace

SeedReference::SeedReference(const std::filesystem::path& seedFile, const LogSink& log) {
  std::ifstream in(seedFile, std::ios::binary);
  log((in.is_open() ? "File found: " : "File does not exist: ") + seedFile.string());
  std::string why = "missing";
  if (in.is_open()) {
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    db_ = memoryDatabase(bytes_);
    why = db_ ? checkGameDatabase(db_) : "cannot be read";
    if (why.empty()) return;
  }
  // Copying a damaged seed would hand every new player a file that is set aside at the next
  // start; the program's own SQL makes the same seed.
  sqlite3_close_v2(db_);
  db_ = nullptr;
  rebuilt_ = true;
  std::string failed;
  bytes_ = bytesFromOwnSql(failed);
  db_ = memoryDatabase(bytes_);
  if (db_ && failed.empty()) failed = checkGameDatabase(db_);
  if (failed.empty()) {
    log("database error! seed " + seedFile.string() + " is " + (why == "missing" ? why : "unusable (" + why + ")") +
        "; using the seed built from the program's own SQL");
    return;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
  bytes_.clear();
  log("database error! seed " + seedFile.string() + " is unusable (" + why +
      ") and the program's own SQL failed (" + failed + "); no new working copy can be made");
}

SeedReference::~SeedReference() { sqlite3_close_v2(db_); }

sqlite3* SeedReference::openCopy() const { return memoryDatabase(bytes_); }

}  // namespace quobs
