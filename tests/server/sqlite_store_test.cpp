#include "server/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "test_support.h"

namespace rankd {
namespace {

std::string listing(SqliteStore& store, int mode, const std::string& id) {
  std::optional<TopTen> answer = store.topTen(mode, id);
  if (!answer) return "failed";
  std::string text;
  for (const ListedEntry& e : answer->records) text += e.user + "=" + std::to_string(e.record) + " ";
  if (answer->own) text += "| " + answer->own->user + "=" + std::to_string(answer->own->record) + " @" + std::to_string(answer->position);
  return text;
}

// The start-up load walks both tables in device order; ids that sort in surprising byte orders, devices
// without entries and entries without a device row must all come back as they were.
TEST(SqliteStore, ReopeningRestoresTheSameRanking) {
  test::TempDir dir;
  std::string path = dir.path() + "/rank.db";
  const std::vector<std::string> ids{"b", "A", "a", "x/y z", "\xc3\xa9t\xc3\xa9", "a0", "~", "Z"};
  std::vector<std::string> before;
  {
    SqliteStore store(path);
    ASSERT_TRUE(store.ok()) << store.error();
    ASSERT_TRUE(store.registerDevice({"only-registered", "iPad", "FR", "reg"}));
    int score = 3;
    for (const std::string& id : ids) {
      ASSERT_TRUE(store.submitRecord({id, "n" + id.substr(0, 3), 0, static_cast<std::uint32_t>(score % 7)}));
      if (score % 2) {
        ASSERT_TRUE(store.submitRecord({id, "m" + id.substr(0, 3), 1, static_cast<std::uint32_t>(score)}));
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
  EXPECT_EQ(store.entryCount(0), ids.size());
}

TEST(SqliteStore, AnEntryWithoutADeviceRowStillLoads) {
  test::TempDir dir;
  std::string path = dir.path() + "/rank.db";
  {
    SqliteStore store(path);
    ASSERT_TRUE(store.submitRecord({"m", "em", 0, 5}));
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
  ASSERT_TRUE(store.submitRecord({"new", "nu", 0, 9}));
  EXPECT_EQ(listing(store, 0, "new"), "=9 nu=9 em=5 =1 | nu=9 @1");
}

}  // namespace
}  // namespace rankd
