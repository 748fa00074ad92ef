#pragma once
// The three bounce scenes: no display of their own; each removes every other scene, its target
// included, and goes straight on to the target, so the target is built afresh.

#include <string>

#include "engine/scene/scene.h"
#include "game/scene_names.h"

namespace engine {
class App;
}

namespace quobs {

class BounceScene : public engine::Scene {
 public:
  BounceScene(engine::App& app, std::string target) : app_(app), target_(std::move(target)) {}
  void enter() override;

 private:
  engine::App& app_;
  std::string target_;
};

/// Name and target of each bounce scene: remove_game -> game, remove_lenguaje -> settings,
/// remove_logro_conseguido -> logro_conseguido.
struct BounceRoute {
  const char* name;
  const char* target;
};
inline constexpr BounceRoute kBounceRoutes[] = {
    {scene::kRemoveGame, scene::kGame},
    {scene::kRemoveLenguaje, scene::kSettings},
    {scene::kRemoveLogroConseguido, scene::kLogroConseguido},
};

}  // namespace quobs
