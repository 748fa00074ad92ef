#pragma once
// SIGTERM as a flag and a readable descriptor: frame loops stop at the next frame, and a loop
// blocked waiting for input wakes at once instead of missing a signal that came just before.

namespace engine::terminate_signal {

/// Installs the SIGTERM handler; later calls do nothing.
void install();
/// True once SIGTERM arrived after install().
bool requested();
/// A descriptor that turns readable once SIGTERM arrived; -1 before install().
int wakeFd();

}  // namespace engine::terminate_signal
