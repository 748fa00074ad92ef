#pragma once
// Where the shell reaches the ranking client.

namespace quobs {

struct SceneContext;

/// Sends the device registration when the ranking client is in place.
void registerDeviceIfAvailable(SceneContext& context);

}  // namespace quobs
