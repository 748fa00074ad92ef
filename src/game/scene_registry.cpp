#include "game/scene_registry.h"

#include <memory>

#include "engine/app/app.h"
#include "game/scene_context.h"
#include "game/scripts/bounce_scenes.h"
#include "game/scripts/loading.h"

namespace quobs {

void registerScenes(engine::App& app, SceneContext& context) {
  app.registerScene("loading", [&context] { return std::make_unique<Loading>(context); });
  for (const BounceRoute& route : kBounceRoutes) {
    const char* target = route.target;
    app.registerScene(route.name, [&app, target] { return std::make_unique<BounceScene>(app, target); });
  }
}

}  // namespace quobs
