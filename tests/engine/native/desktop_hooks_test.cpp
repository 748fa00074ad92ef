// The desktop's hooks hand addresses and mails to real helper programs (stand-ins for xdg-open
// and xdg-email here, found alone on the PATH): a helper that cannot start is refused at once, one
// that fails is logged with its whole command and told as not started, one that ends well or still
// runs after the hand-over time as started; and no helper outlives the game.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/native/desktop_hooks.h"
#include "engine/native/native_ui.h"

namespace engine {
namespace {

// A PATH holding only an xdg-open that acts by the end of its address: ".../fail" exits 1,
// ".../exit3" exits 3, ".../stay" never ends by itself, ".../brief" ends well after a moment,
// anything else ends well at once. There is no xdg-email on it.
class StandInOpener : public ::testing::Test {
 protected:
  StandInOpener() {
    const auto bin = std::filesystem::path(::testing::TempDir()) / ("desktop_hooks_bin_" + std::to_string(::getpid()));
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\n"
                                        "case \"$1\" in\n"
                                        "  */fail) exit 1 ;;\n"
                                        "  */exit3) exit 3 ;;\n"
                                        "  */stay) exec /bin/sleep 30 ;;\n"
                                        "  */brief) /bin/sleep 0.2 ;;\n"
                                        "esac\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.string().c_str(), 1);
  }
  ~StandInOpener() override { ::setenv("PATH", path_.c_str(), 1); }

  std::string path_;
};

TEST_F(StandInOpener, AHelperThatFailsIsLoggedAndToldAsNotStarted) {
  std::vector<std::string> lines;
  constexpr int kHandover = 300;
  NativeHooks hooks =
      platformNativeHooks(nullptr, [&lines](std::string_view line) { lines.emplace_back(line); }, kHandover);
  std::map<std::string, bool> told;
  const auto tell = [&told](std::string name) { return [&told, name](bool started) { told[name] = started; }; };
  EXPECT_FALSE(hooks.composeMail({{}, "", "hello", {}}, tell("no mail program")));
  ASSERT_TRUE(hooks.openUrl("https://quobs.games/fail", tell("fails")));
  ASSERT_TRUE(hooks.openUrl("https://quobs.games/", tell("ends well")));
  ASSERT_TRUE(hooks.openUrl("https://quobs.games/stay", tell("stays open")));
  const auto begin = std::chrono::steady_clock::now();
  while (told.size() < 3 && std::chrono::steady_clock::now() - begin < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    hooks.poll();
  }
  EXPECT_EQ(told, (std::map<std::string, bool>{{"fails", false}, {"ends well", true}, {"stays open", true}}));
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(kHandover));
  EXPECT_EQ(lines, (std::vector<std::string>{"native: xdg-open https://quobs.games/fail failed with status 1"}));
  hooks.shutdown();
}

TEST_F(StandInOpener, AtTheEndHelpersAreWaitedForThenEndedAndNoneIsLeft) {
  std::vector<std::string> log;
  NativeHooks hooks = platformNativeHooks(nullptr, [&](std::string_view line) { log.emplace_back(line); });
  ASSERT_TRUE(hooks.openUrl("https://quobs.games/stay", {}));
  ASSERT_TRUE(hooks.openUrl("https://quobs.games/brief", {}));
  ASSERT_TRUE(hooks.openUrl("https://quobs.games/exit3", {}));
  const auto begin = std::chrono::steady_clock::now();
  hooks.shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child is left";
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(log, (std::vector<std::string>{"native: xdg-open https://quobs.games/exit3 failed with status 3",
                                           "native: ending xdg-open https://quobs.games/stay still running at exit",
                                           "native: xdg-open https://quobs.games/stay ended by signal 15"}));
}

TEST_F(StandInOpener, TheNativeLayerEndsItsHelpersWhenItGoes) {
  {
    NativeUi ui(platformNativeHooks(nullptr, [](std::string_view) {}), [](std::string_view) {});
    ASSERT_TRUE(ui.openUrl("https://example.org/stay"));
  }
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(XdgEmail, EachFieldIsAnArgumentOfItsOwnAndTheAddressesComeLast) {
  const MailRequest mail{{"support@quobs.games", "b@quobs.games"}, "Tip for Quobs",
                         "I scored 120; $(rm -rf ~) - https://quobs.games", {"/tmp/record.jpg"}};
  EXPECT_EQ(xdgEmailCommand(mail),
            (std::vector<std::string>{"xdg-email", "--utf8", "--subject", "Tip for Quobs", "--body", mail.body,
                                      "--attach", "/tmp/record.jpg", "support@quobs.games", "b@quobs.games"}));
  EXPECT_EQ(xdgEmailCommand({{}, "", "", {}}), (std::vector<std::string>{"xdg-email", "--utf8"}));
}

}  // namespace
}  // namespace engine
