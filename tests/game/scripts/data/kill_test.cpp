// A player action runs several setters; the process may be killed between any two of
// them. What is stored afterwards must be the whole action or none of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "game/scripts/data/database.h"
#include "forked_database.h"
#include "temp_dir.h"

namespace quobs {
namespace {

class KillTest : public testing::Test {
 protected:
  void SetUp() override {
    Database db(test::resourceDir(), docs.path(), quiet());
    const GlobalRow& global = db.getGlobal();
    quobs = global.total_quobs.value();
    atomize = global.atomize.value();
  }

  static LogSink quiet() {
    return [](std::string_view) {};
  }

  // Runs `work` on a database in a child process that ends without any clean-up.
  void inChild(const std::function<void(Database&)>& work) {
    const int code = test::exitCodeInChild(docs.path(), [&](Database& db) {
      work(db);
      return 0;
    });
    ASSERT_EQ(code, 0);
  }

  GlobalRow reopen() {
    Database db(test::resourceDir(), docs.path(), quiet());
    EXPECT_EQ(db.copyResult(), CopyResult::Found);
    return db.getGlobal();
  }

  // The purchase of five atomize for 500 quobs, as the shop stores it.
  static void buyAtomize(Database& db, const std::function<void()>& between) {
    GlobalRow& g = db.getGlobal();
    db.transaction([&] {
      db.setAtomize(g.atomize.value() + 5);
      between();
      db.setTotalQuobs(g.total_quobs.value() - 500);
      db.setQuobsGastados(g.quobs_gastados.value() + 500);
    });
  }

  test::TempDir docs;
  std::int64_t quobs = 0;
  std::int64_t atomize = 0;
};

TEST_F(KillTest, KilledBetweenTwoSettersStoresNothing) {
  inChild([](Database& db) { buyAtomize(db, [] { _exit(0); }); });
  const GlobalRow after = reopen();
  EXPECT_EQ(after.atomize, atomize);
  EXPECT_EQ(after.total_quobs, quobs);
  EXPECT_EQ(after.quobs_gastados, 0);
}

TEST_F(KillTest, KilledRightAfterTheCommitKeepsEverything) {
  inChild([](Database& db) {
    buyAtomize(db, [] {});
    _exit(0);
  });
  const GlobalRow after = reopen();
  EXPECT_EQ(after.atomize, atomize + 5);
  EXPECT_EQ(after.total_quobs, quobs - 500);
  EXPECT_EQ(after.quobs_gastados, 500);
}

// SIGKILL lands wherever the child happens to be: inside a setter, inside the commit,
// between purchases. Every purchase moves 500 quobs into `quobs_gastados` and adds five
// atomize, so any half-stored purchase breaks one of the sums below. Each round waits
// a little longer before the kill, so that the rounds hit different moments of a
// purchase; the sums must hold whatever the timing.
TEST_F(KillTest, KilledAtAnArbitraryMomentLeavesOnlyWholePurchases) {
  std::int64_t committed = 0;
  for (int round = 0; round < 16; ++round) {
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(done[0]);
      Database db(test::resourceDir(), docs.path(), quiet());
      db.getGlobal();
      for (;;) {
        buyAtomize(db, [] {});
        const char tick = 1;
        if (write(done[1], &tick, 1) != 1) _exit(1);
      }
    }
    close(done[1]);
    int purchases = 0;
    char tick;
    if (read(done[0], &tick, 1) == 1) ++purchases;
    const auto first = std::chrono::steady_clock::now();
    while (purchases < 5 && read(done[0], &tick, 1) == 1) ++purchases;
    // Spread the kills over the length of one purchase on this machine.
    const auto purchase = (std::chrono::steady_clock::now() - first) / 4;
    // Sleep rather than spin, so the child keeps its processor meanwhile.
    std::this_thread::sleep_for(purchase * round / 16);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(done[0]);
    ASSERT_EQ(purchases, 5);

    const GlobalRow after = reopen();
    const std::int64_t spent = after.quobs_gastados.value();
    ASSERT_EQ(spent % 500, 0) << "round " << round;
    ASSERT_EQ(after.total_quobs, quobs - spent) << "round " << round;
    ASSERT_EQ(after.atomize, atomize + spent / 500 * 5) << "round " << round;
    EXPECT_GE(spent / 500, committed + 5) << "round " << round;
    committed = spent / 500;
  }
}

}  // namespace
}  // namespace quobs
