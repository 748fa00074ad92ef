#include "game/settings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace quobs {
namespace {

// Compares addresses, not text, so it proves which field was chosen and needs analyticsKeyFor to
// return a reference to the member.
TEST(Settings, AnalyticsKeyFollowsTheModelString) {
  Settings s;
  EXPECT_EQ(&s.analyticsKeyFor("iPhone14,2"), &s.analyticsKeyIos);
  EXPECT_EQ(&s.analyticsKeyFor("iPad"), &s.analyticsKeyIos);
  EXPECT_EQ(&s.analyticsKeyFor("ip"), &s.analyticsKeyOther) << "the test is case-sensitive";
  EXPECT_EQ(&s.analyticsKeyFor("Linux x86_64"), &s.analyticsKeyOther);
  EXPECT_EQ(&s.analyticsKeyFor(""), &s.analyticsKeyOther);
}

TEST(Settings, BuiltInKeysAreTwentyUpperCaseLettersOrDigits) {
  Settings s;
  for (const std::string& key : {s.analyticsKeyIos, s.analyticsKeyOther}) {
    ASSERT_EQ(key.size(), 20u) << key;
    // The cast matters: passing a negative char to these functions is undefined.
    for (char c : key) EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))) << key;
  }
  EXPECT_NE(s.analyticsKeyIos, s.analyticsKeyOther);
}

TEST(Settings, OverridesByNameAndFromTheEnvironment) {
  Settings s;
  EXPECT_TRUE(s.set("listing-url", "http://127.0.0.1:9"));
  EXPECT_FALSE(s.set("no-such-setting", "x"));
  EXPECT_EQ(s.listingUrl, "http://127.0.0.1:9");
  ::setenv("QUOBS_SERVICE_URL", "https://rank.example:8443", 1);
  // Must run while the variable is set; it is removed straight afterwards because the environment
  // is shared by the whole process.
  s.applyEnvironment();
  ::unsetenv("QUOBS_SERVICE_URL");
  EXPECT_EQ(s.serviceUrl, "https://rank.example:8443");
  EXPECT_EQ(s.listingUrl, "http://127.0.0.1:9") << "unset variables leave values alone";
}

TEST(Settings, TheSettingsFileSetsWhatItNamesAndReportsTheRest) {
  const auto file = std::filesystem::temp_directory_path() / ("quobs-settings-" + std::to_string(getpid()) + ".json");
  const struct {
    const char* text;
    std::string serviceUrl;
    std::vector<std::string> problems;
  } cases[] = {
      {nullptr, "", {}},
      {R"({"service-url": "https://rank.example", "listing-url": "https://example"})", "https://rank.example", {}},
      // Reported in the order of the names.
      {R"({"service-url": 8765, "colour": "red"})", "",
       {file.string() + ": unknown setting colour; ignored", file.string() + ": service-url is not a string; ignored"}},
      {"service-url = https://rank.example", "", {file.string() + ": not a JSON object; ignored"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    std::filesystem::remove(file);
    if (c.text) std::ofstream(file) << c.text;
    Settings s;
    s.serviceUrl.clear();
    EXPECT_EQ(s.applyFile(file), c.problems);
    EXPECT_EQ(s.serviceUrl, c.serviceUrl);
  }
  std::filesystem::remove(file);
}

TEST(Settings, RankingAddressesAreTheConfiguredOnesOrTheGamesOwn) {
  const struct {
    std::string service, listing, wantService, wantListing;
  } cases[] = {
      {"", "", "own", "own"},
      {"http://s", "", "http://s", "http://s"},
      {"", "http://l", "http://l", "http://l"},
      {"http://s", "http://l", "http://s", "http://l"},
  };
  for (const auto& c : cases) {
    Settings s;
    s.serviceUrl = c.service;
    s.listingUrl = c.listing;
    EXPECT_EQ(s.rankingAddresses("own"), std::make_pair(c.wantService, c.wantListing)) << c.service << " " << c.listing;
  }
}

}  // namespace
}  // namespace quobs
