#include "game/scene_registry.h"

#include <memory>

#include "engine/app/app.h"
#include "game/scene_context.h"
#include "game/scripts/bounce_scenes.h"
#include "game/scripts/game.h"
#include "game/scripts/loading.h"
#include "game/scripts/mainmenu.h"

namespace quobs {

void registerScenes(engine::App& app, SceneContext& context) {
  app.registerScene("loading", [&context] { return std::make_unique<Loading>(context); });
  app.registerScene("mainmenu", [&context] { return std::make_unique<MainMenu>(context); });
  app.registerScene("game", [&context] { return std::make_unique<Game>(context); });
  for (const BounceRoute& route : kBounceRoutes) {
    const char* target = route.target;
    app.registerScene(route.name, [&app, target] { return std::make_unique<BounceScene>(app, target); });
  }
}

}  // namespace quobs
