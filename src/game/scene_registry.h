#pragma once
// Every scene of the game, registered by name in one place.

namespace engine {
class App;
}

namespace quobs {

struct SceneContext;

/// Registers each scene's factory with app; the scenes receive context.
void registerScenes(engine::App& app, SceneContext& context);

}  // namespace quobs
