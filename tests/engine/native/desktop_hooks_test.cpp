// The desktop's helper programs never outlive the game: at the end a helper gets a moment to
// finish, then is ended, and every one is reaped.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/native/native_ui.h"

namespace engine {
namespace {

TEST(DesktopHooks, AtTheEndHelpersAreWaitedForThenEndedAndNoneIsLeft) {
  std::vector<std::string> log;
  NativeHooks hooks = platformNativeHooks(nullptr, [&](std::string_view line) { log.emplace_back(line); });
  ASSERT_TRUE(hooks.launch({"sleep", "30"}, {}));
  ASSERT_TRUE(hooks.launch({"sh", "-c", "sleep 0.2"}, {}));
  ASSERT_TRUE(hooks.launch({"sh", "-c", "exit 3"}, {}));
  const auto begin = std::chrono::steady_clock::now();
  hooks.shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child is left";
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(log, (std::vector<std::string>{"native: sh -c exit 3 failed with status 3",
                                           "native: ending sleep 30 still running at exit",
                                           "native: sleep 30 ended by signal 15"}));
}

TEST(DesktopHooks, TheNativeLayerEndsItsHelpersWhenItGoes) {
  // A stand-in xdg-open that never finishes, found first on the PATH.
  const auto bin = std::filesystem::path(::testing::TempDir()) / "desktop_hooks_bin";
  std::filesystem::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexec sleep 30\n";
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  {
    NativeUi ui(platformNativeHooks(nullptr, [](std::string_view) {}), [](std::string_view) {});
    ASSERT_TRUE(ui.openUrl("https://example.org/"));
  }
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace engine
