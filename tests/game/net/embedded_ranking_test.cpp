// The ranking kept in the game: the ranking client talking in process to quobs-rankd's own service
// and store, in a file that outlives the game and that every profile playing here shares.
#include "game/net/embedded_ranking.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "game/net/ranking_client.h"
#include "game/scripts/data/database.h"

namespace quobs {
namespace {

// One profile: its own cached row and device id, its own client, over the shared HTTP client.
struct Profile {
  Profile(engine::HttpClient& http, std::string deviceId, std::string nick)
      : client(http, EmbeddedRanking::kOrigin, EmbeddedRanking::kOrigin, {std::move(deviceId), "Linux x86_64", "ES"},
               {&global, [this](std::int64_t v) {
                  global.validar_record = v;
                  return true;
                }},
               [this](std::string_view line) { log.emplace_back(line); }) {
    global.nick = std::move(nick);
    global.validar_record = 0;
  }
  GlobalRow global;
  std::vector<std::string> log;
  RankingClient client;
};

class EmbeddedRankingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("embedded-ranking-" + std::to_string(getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path file() const { return dir_ / "docs" / EmbeddedRanking::kFileName; }

  static void settle(engine::HttpClient& http) { ASSERT_TRUE(http.drain(10000)); }

  static std::optional<TopTenAnswer> listing(engine::HttpClient& http, Profile& profile, int mode) {
    std::optional<TopTenAnswer> answer;
    engine::Owner scene;
    profile.client.fetchTopTen(mode, scene, [&](const TopTenAnswer& a) { answer = a; });
    EXPECT_TRUE(http.drain(10000));
    return answer;
  }

  std::filesystem::path dir_;
};

TEST_F(EmbeddedRankingTest, EveryProfileHereIsRankedByTheServiceRules) {
  engine::HttpClient http;
  EmbeddedRanking ranking(http, file());
  Profile ana(http, "ana-device", "Ana"), bo(http, "bo-device", "Bo"), cy(http, "cy-device", "Cy");
  bool stored = false;
  ana.client.registerDevice();
  ana.client.submitRecord(40, 1, ana.client, [&](bool ok) { stored = ok; });
  settle(http);
  EXPECT_TRUE(stored);
  EXPECT_EQ(ana.global.validar_record, 1);
  bo.client.submitRecord(55, 1);
  settle(http);
  // A tie goes to the profile that reached the score first; a lower score keeps the best.
  cy.client.submitRecord(40, 1);
  settle(http);
  bo.client.submitRecord(12, 1);
  settle(http);

  std::optional<TopTenAnswer> seen = listing(http, cy, 1);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->records, (std::vector<RankingEntry>{{"Bo", 55}, {"Ana", 40}, {"Cy", 40}}));
  EXPECT_EQ(seen->record, (RankingEntry{"Cy", 40}));
  EXPECT_EQ(seen->position, 2);
  std::optional<TopTenAnswer> otherMode = listing(http, ana, 0);
  ASSERT_TRUE(otherMode);
  EXPECT_TRUE(otherMode->records.empty());
  EXPECT_FALSE(otherMode->record) << "no entry in the time mode";
  for (const Profile* p : {&ana, &bo, &cy}) EXPECT_TRUE(p->log.empty());
}

TEST_F(EmbeddedRankingTest, WhatTheServiceRefusesIsRefusedHereToo) {
  engine::HttpClient http;
  EmbeddedRanking ranking(http, file());
  Profile far(http, "far-device", "far too long a name");
  bool answered = true;
  far.client.submitRecord(10, 0, far.client, [&](bool ok) { answered = ok; });
  settle(http);
  EXPECT_FALSE(answered);
  EXPECT_EQ(far.global.validar_record, 0);
  EXPECT_TRUE(far.log.empty()) << "a refusal is not a network error";
}

TEST_F(EmbeddedRankingTest, ADeviceIdHoldingAQuestionMarkOrAPercentSignIsListed) {
  engine::HttpClient http;
  EmbeddedRanking ranking(http, file());
  for (const char* id : {"a?b", "100%", "a/b c?d%2F"}) {
    Profile odd(http, id, "Odd");
    odd.client.submitRecord(7, 0);
    settle(http);
    std::optional<TopTenAnswer> seen = listing(http, odd, 0);
    ASSERT_TRUE(seen && seen->record) << id;
    EXPECT_EQ(seen->record->user, "Odd") << id;
  }
  EXPECT_EQ(RankingClient::listingPath(0, "100%?"), "/quobs/records/time/json/10/100%25%3F");
}

TEST_F(EmbeddedRankingTest, TheRankingOutlivesTheGame) {
  {
    engine::HttpClient http;
    EmbeddedRanking ranking(http, file());
    Profile ana(http, "ana-device", "Ana");
    ana.client.submitRecord(31, 0);
    settle(http);
  }
  ASSERT_TRUE(std::filesystem::exists(file()));
  engine::HttpClient http;
  EmbeddedRanking ranking(http, file());
  Profile later(http, "later-device", "Later");
  std::optional<TopTenAnswer> seen = listing(http, later, 0);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->records, (std::vector<RankingEntry>{{"Ana", 31}}));
}

TEST_F(EmbeddedRankingTest, TwoGamesRunningAtOnceSeeEachOthersRecords) {
  // Two programs of two profiles, each with its own store over the one file.
  engine::HttpClient httpA, httpB;
  EmbeddedRanking rankingA(httpA, file()), rankingB(httpB, file());
  Profile ana(httpA, "ana-device", "Ana"), bo(httpB, "bo-device", "Bo");
  ana.client.submitRecord(20, 0);
  settle(httpA);
  ASSERT_TRUE(listing(httpB, bo, 0));
  // Written by A after B's store had read the file.
  ana.client.submitRecord(30, 0);
  settle(httpA);
  bo.client.submitRecord(25, 0);
  settle(httpB);
  std::optional<TopTenAnswer> seenByB = listing(httpB, bo, 0);
  ASSERT_TRUE(seenByB);
  EXPECT_EQ(seenByB->records, (std::vector<RankingEntry>{{"Ana", 30}, {"Bo", 25}}));
  std::optional<TopTenAnswer> seenByA = listing(httpA, ana, 0);
  ASSERT_TRUE(seenByA);
  EXPECT_EQ(seenByA->records, seenByB->records);
}

TEST_F(EmbeddedRankingTest, AnUnwritablePlaceLeavesThePanelsWaitingAndIsToldInTheLog) {
  std::filesystem::create_directories(dir_);
  // A plain file where the documents directory should be: nothing can be created under it.
  { std::ofstream(dir_ / "docs") << "x"; }
  engine::HttpClient http;
  EmbeddedRanking ranking(http, file());
  Profile ana(http, "ana-device", "Ana");
  bool answered = true;
  ::testing::internal::CaptureStderr();
  ana.client.submitRecord(5, 0, ana.client, [&](bool ok) { answered = ok; });
  settle(http);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(answered);
  EXPECT_NE(err.find("ranking: cannot open"), std::string::npos) << err;
  EXPECT_FALSE(listing(http, ana, 0).has_value());
}

}  // namespace
}  // namespace quobs
