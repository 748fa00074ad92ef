/*
 * Checks how parseOptions turns a list of arguments into options, and that a list it can't accept
 * gives no result but a message.
 */
#include "engine/app/options.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Mixes both spellings, a value as the next argument and one joined by "=". The analytics key is
// accepted only because its name is passed in as one of the game's own.
TEST(Options, ReadsEveryPlatformOptionAndTheGamesOwn) {
  std::string error;
  const auto o = parseOptions({"--headless", "--documents", "/tmp/q", "--seed", "12345678901", "--device-language",
                               "es-ES", "--model", "iPhone5,2", "--pixel-size", "768x1024", "--service-url",
                               "http://127.0.0.1:8080", "--listing-url=http://127.0.0.1:8081", "--analytics-key",
                               "ABC"},
                              {"analytics-key"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->documentsDir, "/tmp/q");
  // Larger than 4294967295, so a seed held in 32 bits would fail here.
  EXPECT_EQ(o->seed, 12345678901u);
  EXPECT_TRUE(o->seedGiven);
  EXPECT_EQ(o->deviceLanguage, "es-ES");
  EXPECT_EQ(o->model, "iPhone5,2");
  EXPECT_EQ(o->pixelWidth, 768);
  EXPECT_EQ(o->pixelHeight, 1024);
  EXPECT_EQ(o->serviceUrl, "http://127.0.0.1:8080");
  EXPECT_EQ(o->listingUrl, "http://127.0.0.1:8081");
  EXPECT_EQ(o->extra.at("analytics-key"), "ABC");
}

TEST(Options, RefusesWhatItDoesNotKnow) {
  // Each list breaks one rule, such as a sign or trailing letter in a number, a zero or absent
  // dimension, a missing value, or a value given to a plain flag.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus", "1"}, {"--seed", "-3"}, {"--seed", "12x"}, {"--pixel-size", "640"},
      {"--pixel-size", "0x100"}, {"--pixel-size", "640x"}, {"--documents"}, {"stray"}, {"--headless=yes"}};
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(parseOptions(args, {}, &error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

}  // namespace
}  // namespace engine
