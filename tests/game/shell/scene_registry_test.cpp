// The registry table: each scene once, a bounce scene only with its target, and the `scenes`
// command answering what was registered.

#include "game/scene_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/automation/automation.h"
#include "game/scene_names.h"
#include "game/scripts/bounce_scenes.h"
#include "screen_rig.h"

namespace quobs {
namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A set drops duplicates, so equal sizes mean no name is listed twice.
TEST(SceneRegistry, EachNameOnceAndEveryBounceOnlyWithItsTarget) {
  const std::vector<std::string> names = registeredSceneNames();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  for (const char* built : {scene::kLoading, scene::kMainmenu, scene::kGame}) EXPECT_TRUE(contains(names, built));
  for (const BounceRoute& route : kBounceRoutes) {
    // Comparing the two lookups accepts both present or both absent; a bounce scene without its
    // target, or a target without its bounce scene, fails.
    EXPECT_EQ(contains(names, route.name), contains(names, route.target)) << route.name;
  }
  EXPECT_TRUE(contains(names, scene::kRemoveGame));
}

// The command, the list of names and the app's scene table must agree. The last loop looks each
// name up without going to the scene.
TEST(SceneRegistry, ScenesCommandListsWhatWasRegisteredAndEachBuilds) {
  testing::ScreenRig rig;
  registerScenes(*rig.app, *rig.services);
  installScenesCommand(*rig.app);
  const nlohmann::json answer = rig.app->automation().handle("scenes");
  // Fatal, because indexing a const json object with a missing key is undefined.
  ASSERT_TRUE(answer.contains("scenes")) << answer.dump();
  // Compares vectors, so the order must match too.
  EXPECT_EQ(answer["scenes"].get<std::vector<std::string>>(), registeredSceneNames());
  for (const std::string& name : registeredSceneNames()) EXPECT_TRUE(rig.app->scenes().has(name)) << name;
}

}  // namespace
}  // namespace quobs
