/*
 * Checks how the settings pick an analytics key from a device model, what form the built-in keys
 * have, and how values are overridden by name or from environment variables. Each test starts from
 * a default Settings, so none depends on another's changes.
 */
#include "game/settings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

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

}  // namespace
}  // namespace quobs
