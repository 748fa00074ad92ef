/*
 * Clears all scenes before gotoScene, so no old target is reused.
 */
#include "game/scripts/bounce_scenes.h"

#include "engine/app/app.h"

namespace quobs {

void BounceScene::enter() {
  app_.scenes().removeAll();
  app_.scenes().gotoScene(target_);
}

}  // namespace quobs
