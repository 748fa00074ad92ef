// The registry table: every scene name registered, each once, and the `scenes` command answering
// what was registered.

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

// Every name of scene_names.h: a scene change is given one of these and nothing else.
constexpr const char* kEveryName[] = {
    scene::kLoading,           scene::kTutorial1,         scene::kTutorial2,
    scene::kSelectnick,        scene::kMainmenu,          scene::kTutomodo,
    scene::kStore,             scene::kGame,              scene::kPasarelaIntermediaRecord,
    scene::kRecordConseguido,  scene::kPasarelaIntermedia, scene::kLogroConseguido,
    scene::kPremioCaja,        scene::kLogros,            scene::kLogroIndividual,
    scene::kRanking,           scene::kRecordIndividual,  scene::kSettings,
    scene::kInfo,              scene::kFeedback,          scene::kVotar,
    scene::kRemoveGame,        scene::kRemoveLenguaje,    scene::kRemoveLogroConseguido,
};

TEST(SceneRegistry, EveryNameIsRegisteredOnceAndNothingElse) {
  const std::vector<std::string> names = registeredSceneNames();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  for (const char* name : kEveryName) EXPECT_TRUE(contains(names, name)) << name;
  EXPECT_EQ(names.size(), std::size(kEveryName));
  for (const BounceRoute& route : kBounceRoutes) EXPECT_TRUE(contains(names, route.target)) << route.name;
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
