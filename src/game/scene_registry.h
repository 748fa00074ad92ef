#pragma once
// Every scene of the game, registered by name from one table.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene.h"

namespace engine {
class App;
}

namespace quobs {

struct ScreenServices;

/// One row of the registry: a scene's name (from scene_names.h) and how to build it.
struct SceneEntry {
  const char* name;
  std::function<std::unique_ptr<engine::Scene>(const ScreenServices&)> make;
};

/// The registry table: every screen, then every bounce scene.
std::vector<SceneEntry> sceneTable();

/// Registers every scene of sceneTable() with app; the scenes receive services, which must
/// outlive the app's scenes.
void registerScenes(engine::App& app, const ScreenServices& services);

/// The names registerScenes registers, in table order.
std::vector<std::string> registeredSceneNames();

/// Adds the automation command `scenes`: {"scenes": [NAME, ...]}, the registered scenes.
void installScenesCommand(engine::App& app);

}  // namespace quobs
