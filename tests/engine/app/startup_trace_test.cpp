// The start-up trace is read by a launcher outside the process: its line format and its clock
// are the contract.

#include "engine/app/startup_trace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace engine {
namespace {

TEST(StartupTrace, WritesEachMilestoneOnceInTheLaunchersFormat) {
  StartupTrace trace(true);
  ::testing::internal::CaptureStderr();
  trace.mark("present-loading", 12.5);
  trace.mark("present-loading", 3);
  trace.mark("window-open");
  const std::string out = ::testing::internal::GetCapturedStderr();

  std::istringstream lines(out);
  std::string first, second, third;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_FALSE(std::getline(lines, third)) << "a repeated name wrote again: " << third;
  EXPECT_EQ(first.rfind("startup-trace present-loading ms=", 0), 0u) << first;
  EXPECT_NE(first.find(" mono="), std::string::npos) << first;
  EXPECT_NE(first.find(" rss_kb="), std::string::npos) << first;
  EXPECT_NE(first.find(" frame_ms=12.50"), std::string::npos) << first;
  EXPECT_EQ(second.rfind("startup-trace window-open ms=", 0), 0u) << second;
  EXPECT_EQ(second.find("frame_ms"), std::string::npos) << second;
}

TEST(StartupTrace, DisabledWritesNothing) {
  StartupTrace trace(false);
  ::testing::internal::CaptureStderr();
  trace.mark("app");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(StartupTrace, ProcessAgeAndResidentSizeComeFromTheKernel) {
  // This test process started moments ago: older than nothing and younger than a few minutes (a
  // neighbouring /proc field would read as the machine's uptime, zero or a size in bytes).
  const double age = msSinceProcessStart();
  EXPECT_GT(age, 0);
  EXPECT_LT(age, 5 * 60 * 1000.0);
  EXPECT_GE(msSinceProcessStart(), age);
  EXPECT_GT(residentKb(), 100);
}

}  // namespace
}  // namespace engine
