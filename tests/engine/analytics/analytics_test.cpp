// Events appended with their time to the documents file; the key kept out of it.

#include <gtest/gtest.h>

#include "support/unique_test_dir.h"

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/analytics/analytics.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector rather than an error, so callers assert the
// size before they index.
std::vector<std::string> lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Gives each test a directory path with nothing at it, and a sink that collects log lines in
// `log_`. Objects local to a test body are destroyed before `TearDown` deletes the directory.
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_support::uniqueTestDir("analytics");
    // The file is appended to, so leftovers at this path would break the exact line counts below.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::vector<std::string> log_;
  // The view is copied into a string, so `log_` does not depend on the caller's buffer.
  std::function<void(std::string_view)> sink_ = [this](std::string_view l) { log_.emplace_back(l); };
};

TEST_F(AnalyticsTest, AppendsTimedEventsAndKeepsOnlyTheKeysStart) {
  const std::string key = "QB7DSK6N4P2Z9Y7V3L5C";
  {
    // The inner scope ends the first session before a second object appends to the same file.
    Analytics analytics(dir_, sink_);
    analytics.start(key);
    analytics.logEvent("Modo VEZ-OZU");
    analytics.logEvent("Ve LOGRO: Él \"primero\"");
  }
  Analytics again(dir_, sink_);
  again.start(key);
  again.logEvent("Partidas Jugadas antes de usar una magia: 3");
  EXPECT_EQ(again.events(), std::vector<std::string>{"Partidas Jugadas antes de usar una magia: 3"});

  const auto written = lines(dir_ / Analytics::kFile);
  ASSERT_EQ(written.size(), 5u) << "two sessions and three events, appended";
  const std::regex event(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\tevent\t(.*))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(written[2], m, event)) << written[2];
  EXPECT_EQ(m[1], "Ve LOGRO: Él \"primero\"");
  for (const auto& line : written) EXPECT_EQ(line.find(key), std::string::npos) << line;
  EXPECT_NE(written[0].find("QB7D"), std::string::npos);
  EXPECT_TRUE(log_.empty());
}

TEST_F(AnalyticsTest, ANameWithLineBreaksStaysOneLineInTheFileButExactInTheList) {
  Analytics analytics(dir_, sink_);
  analytics.start("KEY0");
  analytics.logEvent("two\nlines\r");
  EXPECT_EQ(analytics.events().back(), "two\nlines\r");
  const auto written = lines(dir_ / Analytics::kFile);
  ASSERT_EQ(written.size(), 2u);
  // Each break becomes one space, so the trailing space here stands for the `\r`. A raw `\n` would
  // have made three lines above.
  EXPECT_NE(written[1].find("two lines "), std::string::npos);
}

TEST_F(AnalyticsTest, EventsBeforeStartAreLoggedAndKept) {
  Analytics analytics(dir_, sink_);
  analytics.logEvent("early");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("before start"), std::string::npos);
  analytics.start("KEY0");
  EXPECT_EQ(analytics.events(), std::vector<std::string>{"early"});

}

TEST_F(AnalyticsTest, AnUnwritableFileGivesOneLogLineAndTheEventsAreStillKept) {
  // A plain file where the documents directory should be: no write can succeed, even as root.
  fs::create_directories(dir_.parent_path());
  // The temporary stream closes at the end of this statement, so the file is in place before
  // `Analytics` gets the path.
  std::ofstream(dir_) << "in the way";
  Analytics analytics(dir_, sink_);
  analytics.start("KEY0");
  analytics.logEvent("a");
  analytics.logEvent("b");
  EXPECT_EQ(log_.size(), 1u) << "one line per outage";
  EXPECT_EQ(analytics.events(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(AnalyticsTest, MemoryKeepsTheLatestEventsWhileTheFileKeepsThemAll) {
  Analytics analytics(dir_, sink_);
  analytics.start("KEY0");
  // Ten more than memory holds: `e0` to `e9` drop out, which leaves `e10` at the front.
  const std::size_t total = Analytics::kKeptEvents + 10;
  for (std::size_t i = 0; i < total; ++i) analytics.logEvent("e" + std::to_string(i));
  const auto kept = analytics.events();
  ASSERT_EQ(kept.size(), Analytics::kKeptEvents);
  EXPECT_EQ(kept.front(), "e10");
  EXPECT_EQ(kept.back(), "e" + std::to_string(total - 1));
  EXPECT_EQ(lines(dir_ / Analytics::kFile).size(), total + 1) << "the session line and every event";
}

}  // namespace
}  // namespace engine
