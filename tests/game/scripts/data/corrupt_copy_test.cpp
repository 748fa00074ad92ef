// A working copy the game cannot run on is kept aside under a new name, never
// overwritten, and the game starts on a fresh copy of the seed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "game/scripts/data/database.h"
#include "temp_dir.h"

namespace quobs {
namespace {

namespace fs = std::filesystem;

struct BadCopy {
  const char* name;
  // Makes the bad working copy at the given path.
  std::function<void(const fs::path&)> make;
  const char* why;
};

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A copy of the seed, then `sql` run on it.
std::function<void(const fs::path&)> seedThen(std::string sql) {
  return [sql](const fs::path& path) {
    fs::copy_file(test::resourceDir() / "database.db", path);
    test::runSql(path, sql);
  };
}

void PrintTo(const BadCopy& c, std::ostream* os) { *os << c.name; }

class CorruptCopy : public testing::TestWithParam<BadCopy> {};

TEST_P(CorruptCopy, IsSetAsideAndAFreshCopyWorks) {
  test::TempDir docs;
  test::LogLines log;
  const fs::path working = docs.path() / "database.db";
  GetParam().make(working);
  const std::string badBytes = test::readBytes(working);

  Database db(test::resourceDir(), docs.path(), log.sink());
  EXPECT_EQ(db.copyResult(), CopyResult::Copied);
  EXPECT_TRUE(log.contains("not a usable game database")) << testing::PrintToString(log.lines);
  EXPECT_TRUE(log.contains(GetParam().why)) << testing::PrintToString(log.lines);

  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(docs.path()))
    if (entry.path().filename().string().starts_with("database.db.corrupt-"))
      aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(test::readBytes(aside.front()), badBytes);
  EXPECT_TRUE(log.contains(aside.front().string()));

  EXPECT_EQ(db.getGlobal().nick, "PLAYER");
  EXPECT_EQ(db.getLogros().size(), 45u);
  EXPECT_TRUE(db.setTotalQuobs(1234));

  // The fresh copy is the one found from now on.
  test::LogLines again;
  Database next(test::resourceDir(), docs.path(), again.sink());
  EXPECT_EQ(next.copyResult(), CopyResult::Found);
  EXPECT_EQ(next.getGlobal().total_quobs, 1234);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptCopy,
    testing::Values(
        BadCopy{"Garbage",
                [](const fs::path& p) { writeBytes(p, std::string(4096, '\x5a') + "not sqlite"); },
                "file is not a database"},
        BadCopy{"Empty", [](const fs::path& p) { writeBytes(p, ""); }, "table global is missing"},
        BadCopy{"TruncatedSeed",
                [](const fs::path& p) {
                  writeBytes(p, test::readBytes(test::resourceDir() / "database.db").substr(0, 1500));
                },
                "malformed"},
        BadCopy{"MissingTable", seedThen("DROP TABLE logros"), "table logros is missing"},
        BadCopy{"MissingColumn", seedThen("ALTER TABLE global DROP COLUMN fx"),
                "column fx of table global is missing"},
        BadCopy{"NoPlayerRow", seedThen("DELETE FROM global"), "table global has no row"}),
    [](const testing::TestParamInfo<BadCopy>& info) { return info.param.name; });

// A journal left beside the rejected file belongs to it; played back into the fresh
// copy it would corrupt that too.
TEST(CorruptCopyJournal, TravelsWithTheRejectedFile) {
  test::TempDir docs;
  test::LogLines log;
  writeBytes(docs.path() / "database.db", "garbage");
  writeBytes(docs.path() / "database.db-journal", "old journal");

  Database db(test::resourceDir(), docs.path(), log.sink());
  EXPECT_EQ(db.copyResult(), CopyResult::Copied);
  EXPECT_FALSE(fs::exists(docs.path() / "database.db-journal"));
  bool journalKept = false;
  for (const auto& entry : fs::directory_iterator(docs.path()))
    if (entry.path().filename().string().starts_with("database.db-journal.corrupt-"))
      journalKept = test::readBytes(entry.path()) == "old journal";
  EXPECT_TRUE(journalKept);
  EXPECT_EQ(db.getGlobal().nick, "PLAYER");
}

TEST(CorruptCopyJournal, WithoutItsFileIsNotPlayedIntoTheFreshCopy) {
  test::TempDir docs;
  test::LogLines log;
  // A live journal of another player's file (nick "OTHER"), left behind when that file
  // went away: a transaction larger than the page cache syncs its journal before it
  // ends, so the journal is hot when the process dies.
  {
    test::TempDir other;
    {
      Database first(test::resourceDir(), other.path(), [](std::string_view) {});
      ASSERT_TRUE(first.setNick("OTHER"));
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      sqlite3* raw = nullptr;
      sqlite3_open((other.path() / "database.db").c_str(), &raw);
      sqlite3_exec(raw,
                   "PRAGMA cache_size = 2; BEGIN; UPDATE global SET nick = 'half';"
                   "CREATE TABLE filler (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                   "SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO filler "
                   "SELECT randomblob(500) FROM n;",
                   nullptr, nullptr, nullptr);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(fs::exists(other.path() / "database.db-journal"));
    fs::copy_file(other.path() / "database.db-journal", docs.path() / "database.db-journal");
  }

  Database db(test::resourceDir(), docs.path(), log.sink());
  EXPECT_EQ(db.copyResult(), CopyResult::Copied);
  EXPECT_TRUE(log.contains("has no database")) << testing::PrintToString(log.lines);
  EXPECT_EQ(db.getGlobal().nick, "PLAYER");
  EXPECT_EQ(db.getLogros().size(), 45u);
}

TEST(CorruptCopyNames, ASecondRejectionDoesNotOverwriteTheFirst) {
  test::TempDir docs;
  test::LogLines log;
  for (const char* bytes : {"first garbage", "second garbage"}) {
    writeBytes(docs.path() / "database.db", bytes);
    Database db(test::resourceDir(), docs.path(), log.sink());
    ASSERT_EQ(db.copyResult(), CopyResult::Copied);
  }
  std::set<std::string> kept;
  for (const auto& entry : fs::directory_iterator(docs.path()))
    if (entry.path().filename().string().starts_with("database.db.corrupt-"))
      kept.insert(test::readBytes(entry.path()));
  EXPECT_EQ(kept, (std::set<std::string>{"first garbage", "second garbage"}));
}

}  // namespace
}  // namespace quobs
