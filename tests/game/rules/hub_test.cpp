// The hub's rules: the box tier, the gift-box touch and the games-missing message.

#include "game/rules/hub.h"

#include <gtest/gtest.h>

#include <limits>

namespace quobs {
namespace {

// The tier rises at 15, 20, 25 and 30, so the pairs sit on both sides of each edge: 14 still gives
// record 41 and 15 gives 42. Everything below 15 shares the lowest picture, and from 30 on it
// stays at 45.
TEST(BoxTier, FollowsTheUnlockedAchievementsInStepsOfFive) {
  const std::vector<std::pair<int, int>> cases = {{0, 41},  {14, 41}, {15, 42}, {19, 42}, {20, 43},
                                                  {24, 43}, {25, 44}, {29, 44}, {30, 45}, {40, 45}};
  for (const auto& [unlocked, record] : cases) {
    EXPECT_EQ(boxPictureRecord(boxTier(unlocked)), record) << unlocked << " unlocked";
  }
}

TEST(GiftBox, OpensOnlyAtTenAndLogsTheFirstVisitOnce) {
  EXPECT_FALSE(touchGiftBox(9, 0, 30).opens);
  EXPECT_TRUE(touchGiftBox(9, 0, 30).events.empty());
  EXPECT_FALSE(touchGiftBox(0, 0, 30).opens);

  // A second argument of 0 adds the first-visit line, which quotes the third argument; with 1 the
  // box still opens but logs CAJA REGALO alone.
  const GiftBoxTouch first = touchGiftBox(10, 0, 30);
  EXPECT_TRUE(first.opens);
  EXPECT_EQ(first.events, (std::vector<std::string>{
                              "Entra por primera vez en la caja en la partida numero: 30", "CAJA REGALO"}));
  EXPECT_EQ(touchGiftBox(10, 1, 45).events, std::vector<std::string>{"CAJA REGALO"});
}

TEST(MissingMessage, OneGameMissingOrTheCountOfThem) {
  EXPECT_EQ(missingMessage(9, "¡Solo falta una!", "Faltan", "partidas"), "¡Solo falta una!");
  EXPECT_EQ(missingMessage(0, "x", "Faltan", "partidas"), "Faltan 10 partidas");
  EXPECT_EQ(missingMessage(8, "x", "Faltan", "partidas"), "Faltan 2 partidas");
}

TEST(MissingMessage, ACounterOutOfRangeFromADamagedFileCountsAsTheNearestEnd) {
  // The message counts 10 minus the counter, with the counter held to 0..10. Subtracting the
  // 64-bit minimum without that limit would overflow, which is undefined for a signed type.
  for (const std::int64_t c : {std::int64_t{-3}, std::numeric_limits<std::int64_t>::min()})
    EXPECT_EQ(missingMessage(c, "x", "Faltan", "partidas"), "Faltan 10 partidas") << c;
  for (const std::int64_t c : {std::int64_t{12}, std::numeric_limits<std::int64_t>::max()})
    EXPECT_EQ(missingMessage(c, "x", "Faltan", "partidas"), "Faltan 0 partidas") << c;
}

}  // namespace
}  // namespace quobs
