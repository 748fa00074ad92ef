// Work a frame leaves for after its present (a disk sync): it runs after the frame, in order,
// before the next frame at the latest and before the exit listeners, so it is never lost.

#include <gtest/gtest.h>

#include "support/headless_options.h"
#include "support/unique_test_dir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.h"

namespace engine {
namespace {

class AfterPresentTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = test_support::uniqueTestDir("engine_after_present_test");
  std::unique_ptr<App> app;
  std::vector<std::string> log;

  void SetUp() override {
    std::filesystem::remove_all(dir);
    const auto o = test_support::headlessOptions(dir);
    app = std::make_unique<App>(o);
    app->start([](App&) {});
  }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(dir);
  }
  bool queued = false;
  // The next frame queues work (once), and each part notes when it ran.
  void queueInNextFrame() {
    app->addService([this](double) {
      if (std::exchange(queued, true)) return;
      log.push_back("frame");
      app->afterPresent([this] {
        log.push_back("work");
        app->afterPresent([this] { log.push_back("work it queued"); });
      });
    });
  }
};

TEST_F(AfterPresentTest, RunsAfterItsFrameInOrder) {
  queueInNextFrame();
  app->step(1000.0 / 30);
  EXPECT_EQ(log, (std::vector<std::string>{"frame", "work", "work it queued"}));
}

TEST_F(AfterPresentTest, AFrameDrivenByHandRunsWhatTheLastOneLeftFirst) {
  queueInNextFrame();
  app->frame();
  EXPECT_EQ(log, (std::vector<std::string>{"frame"}));
  app->addService([this](double) { log.push_back("next frame"); });
  app->frame();
  EXPECT_EQ(log, (std::vector<std::string>{"frame", "work", "work it queued", "next frame"}));
}

TEST_F(AfterPresentTest, TheExitRunsWhatIsStillWaitingBeforeItsListeners) {
  app->addExitListener([this] { log.push_back("exit"); });
  queueInNextFrame();
  app->frame();
  app->requestQuit();
  EXPECT_EQ(log, (std::vector<std::string>{"frame", "work", "work it queued", "exit"}));
}

}  // namespace
}  // namespace engine
