#include "game/scripts/bounce_scenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "support/headless_options.h"
#include "support/unique_test_dir.h"

namespace quobs {
namespace {

// A target that counts how often it is built, and a neighbour that must be removed with it.
struct Counts {
  int loads = 0, creates = 0, enters = 0;
};

class CountingScene : public engine::Scene {
 public:
  explicit CountingScene(Counts& counts) : counts_(counts) {}
  void load() override { ++counts_.loads; }
  void create() override { ++counts_.creates; }
  void enter() override { ++counts_.enters; }

 private:
  // A reference, because the scene is destroyed and built again during the test while its totals
  // must carry on.
  Counts& counts_;
};

class BounceScenes : public ::testing::TestWithParam<BounceRoute> {
 protected:
  std::filesystem::path dir = test_support::uniqueTestDir("quobs_bounce_test");
  std::unique_ptr<engine::App> app;
  Counts target, other;

  void SetUp() override {
    std::filesystem::remove_all(dir);
    const auto o = test_support::headlessOptions(dir);
    app = std::make_unique<engine::App>(o);
    const BounceRoute route = GetParam();
    app->registerScene(route.target, [this] { return std::make_unique<CountingScene>(target); });
    app->registerScene("other", [this] { return std::make_unique<CountingScene>(other); });
    app->registerScene(route.name, [this, route] { return std::make_unique<BounceScene>(*app, route.target); });
    app->start([](engine::App&) {});
  }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(dir);
  }
  void go(const std::string& name) {
    app->scenes().gotoScene(name);
    app->step(100);
  }
};

TEST_P(BounceScenes, TargetIsBuiltAfreshAndOthersRemoved) {
  const BounceRoute route = GetParam();
  go(route.target);
  go("other");
  go(route.target);  // still exists: only entered again
  // Two visits so far, one build: creates stays at 1 while enters reaches 2.
  EXPECT_EQ(target.creates, 1);
  EXPECT_EQ(target.enters, 2);

  go(route.name);
  EXPECT_EQ(app->scenes().currentName(), route.target);
  EXPECT_EQ(target.loads, 2) << "the target is loaded again";
  EXPECT_EQ(target.creates, 2);
  EXPECT_EQ(app->scenes().find("other"), nullptr) << "every other scene is removed";

  go("other");
  EXPECT_EQ(other.creates, 2) << "the removed neighbour is built from nothing on its next visit";
}

// The route's name becomes the test's suffix, so it may hold nothing but letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(AllThree, BounceScenes, ::testing::ValuesIn(kBounceRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quobs
