/*
 * Logs that device registration is skipped when the scene context has no ranking client.
 */
#include "game/ranking_seam.h"

#include "engine/core/log.h"
#include "game/scene_context.h"

namespace quobs {

void registerDeviceIfAvailable(SceneContext& context) {
  if (!context.ranking) {
    engine::logLine("ranking client not configured: device registration skipped");
    return;
  }
}

}  // namespace quobs
