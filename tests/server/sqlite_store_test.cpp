#include "server/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "server/sqlite_load.h"
#include "blocking_store.h"
#include "test_support.h"

namespace rankd {
namespace {

std::string listing(SqliteStore& store, int mode, const std::string& id) {
  std::optional<TopTen> answer = test::topTen(store, mode, id);
  if (!answer) return "failed";
  std::string text;
  if (answer->records)
    for (const ListedEntry& e : answer->records->entries) text += e.user + "=" + std::to_string(e.record) + " ";
  if (answer->own) text += "| " + answer->own->user + "=" + std::to_string(answer->own->record) + " @" + std::to_string(answer->position);
  return text;
}

// The start-up load reads ranges of ids side by side and merges both tables in device order; ids on
// and around the ranges' bounds, ids that pack alike but for case, the longest id, devices without
// entries and entries without a device row must all come back as they were.
TEST(SqliteStore, ReopeningRestoresTheSameRanking) {
  test::TempDir dir;
  std::string path = dir.path() + "/rank.db";
  const std::vector<std::string> ids{"b", "A", "a", "x/y z", "\xc3\xa9t\xc3\xa9", "a0", "~", "Z", "0", "08", "07zz",
                                     "f8", "g", "F", "G", "9", ":", "",  "\x7f",
                                     "0f8e3c1a-9b2d-4e5f-8a7b-6c5d4e3f2a1b", "0F8E3C1A-9B2D-4E5F-8A7B-6C5D4E3F2A1B",
                                     "9774d56d682e549c", "9774D56D682E549C", std::string(128, 'q')};
  std::vector<std::string> before;
  {
    SqliteStore store(path);
    ASSERT_TRUE(store.ok()) << store.error();
    ASSERT_TRUE(test::registerDevice(store, {"only-registered", "iPad", "FR", "reg"}));
    int score = 3;
    for (const std::string& id : ids) {
      // Nicknames of up to twelve bytes, ASCII and UTF-8.
      std::string name = score % 3 ? "n" + id.substr(0, 3) : "\xc3\xb1" "and\xc3\xba" + id.substr(0, 5);
      ASSERT_TRUE(test::submitRecord(store, {id, name, 0, static_cast<std::uint32_t>(score % 7)}));
      if (score % 2) {
        ASSERT_TRUE(test::submitRecord(store, {id, "m" + id.substr(0, 3), 1, static_cast<std::uint32_t>(score)}));
      }
      score += 5;
    }
    for (const std::string& id : ids) {
      for (int mode = 0; mode < 2; ++mode) before.push_back(listing(store, mode, id));
    }
  }
  SqliteStore store(path);
  ASSERT_TRUE(store.ok()) << store.error();
  std::vector<std::string> after;
  for (const std::string& id : ids) {
    for (int mode = 0; mode < 2; ++mode) after.push_back(listing(store, mode, id));
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(test::entryCount(store, 0), ids.size());
  EXPECT_EQ(listing(store, 0, "only-registered"), listing(store, 0, "nobody")) << "no entry, but known";
}

TEST(SqliteStore, AnEntryWithoutADeviceRowStillLoads) {
  test::TempDir dir;
  std::string path = dir.path() + "/rank.db";
  {
    SqliteStore store(path);
    ASSERT_TRUE(test::submitRecord(store, {"m", "em", 0, 5}));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO entries VALUES('ghost', 0, 9, 1000); INSERT INTO entries VALUES('a', 0, 1, 1001)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  SqliteStore store(path);
  ASSERT_TRUE(store.ok()) << store.error();
  EXPECT_EQ(listing(store, 0, "a"), "=9 em=5 =1 | =1 @2");
  // New writes continue after the highest stored arrival, so a tie still goes to the older entry.
  ASSERT_TRUE(test::submitRecord(store, {"new", "nu", 0, 9}));
  EXPECT_EQ(listing(store, 0, "new"), "=9 nu=9 em=5 =1 | nu=9 @1");
}

// Rows this program never writes are left in the file and out of the ranking; a nickname longer than
// the game allows still loads whole.
TEST(SqliteStore, RowsEditedByHandLoadOrStayOut) {
  test::TempDir dir;
  std::string path = dir.path() + "/rank.db";
  {
    SqliteStore store(path);
    ASSERT_TRUE(test::submitRecord(store, {"keep", "kim", 0, 5}));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO devices(device, name) VALUES('long', 'a nickname of thirty bytes...');"
                         "INSERT INTO entries VALUES('long', 0, 7, 50);"
                         "INSERT INTO entries VALUES('mode2', 2, 9, 51);"
                         "INSERT INTO entries VALUES('huge', 0, 2097152, 52);"
                         "INSERT INTO entries VALUES('negative', 0, -1, 53);"
                         "INSERT INTO entries VALUES('late', 0, 3, 8796093022207);"
                         "INSERT INTO devices(device, name) VALUES(printf('%.*c', 65536, 'x'), 'vast');"
                         "INSERT INTO entries VALUES(printf('%.*c', 65536, 'x'), 0, 4, 54);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  {
    // Four entries out of range, and the device row and entry of an id too long to keep.
    Ranking ranking;
    LoadResult loaded = loadRanking(nullptr, path, ranking, 3);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.skippedRows, 6u);
    EXPECT_EQ(loaded.highestArrival, 50u);
  }
  SqliteStore store(path);
  ASSERT_TRUE(store.ok()) << store.error();
  EXPECT_EQ(listing(store, 0, "long"), "a nickname of thirty bytes...=7 kim=5 | a nickname of thirty bytes...=7 @0");
  EXPECT_EQ(test::entryCount(store, 0), 2u);
  EXPECT_EQ(test::entryCount(store, 1), 0u);
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The open store's own threads (checkpoints, the health probe) may hold the file for a moment.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM entries", -1, &count, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 7) << "nothing was deleted from the file";
  sqlite3_finalize(count);
  sqlite3_close(db);
}

// The loader's readers wait for a lock held a moment by another program (or for each other while
// the log's index is rebuilt) instead of failing the start-up.
TEST(SqliteStore, TheLoadWaitsForALockHeldAMoment) {
  test::TempDir dir;
  std::string path = dir.path() + "/rank.db";
  {
    SqliteStore store(path);
    ASSERT_TRUE(test::submitRecord(store, {"keep", "kim", 0, 5}));
  }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::thread release([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(holder, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
  });
  Ranking ranking;
  LoadResult loaded = loadRanking(nullptr, path, ranking, 3);
  release.join();
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(loaded.highestArrival, 1u) << "the one entry stored";
}

TEST(SqliteStore, ARecordTheIndexCannotHoldIsRefused) {
  SqliteStore store(":memory:");
  ASSERT_TRUE(store.ok()) << store.error();
  EXPECT_TRUE(test::submitRecord(store, {"a", "ana", 0, RankIndex::kMaxScore}));
  EXPECT_FALSE(test::submitRecord(store, {"a", "ana", 0, RankIndex::kMaxScore + 1}));
  EXPECT_EQ(listing(store, 0, "a"), "ana=2097151 | ana=2097151 @0");
}

}  // namespace
}  // namespace rankd

namespace rankd::test {
namespace {

// Another process holds the database's write lock: a registration waits for it on the writer thread,
// not on the HTTP worker, so a listing on the same (only) worker is answered at once.
TEST(SqliteStore, ARegistrationDuringAHeldLockDoesNotDelayAListing) {
  HarnessOptions options;
  options.server.workers = 1;
  Harness harness(Backend::sqlite, nullptr, options);
  ASSERT_EQ(harness.submit("a", "ana", 0, 5).status, 200);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(harness.dbPath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread registration([&] { EXPECT_EQ(harness.registerDevice("a", "renamed").status, 200); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto asked = std::chrono::steady_clock::now();
  Reply listing = harness.topTen(0, "a");
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
  EXPECT_EQ(listing.status, 200);
  EXPECT_EQ(listing.json()["record"]["user"], "ana") << "the registration is not committed yet";
  EXPECT_LT(waited, 0.3) << "the listing waited for the registration's commit";
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  registration.join();
  EXPECT_EQ(harness.topTen(0, "a").json()["record"]["user"], "renamed");
}

}  // namespace
}  // namespace rankd::test
