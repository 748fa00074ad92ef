#pragma once
// What the channel manager needs from an output: voices started, stopped, paused and resumed on
// numbered channels, and the news of which voices ended. Times are the game time handed to
// Audio::update(); a device backend may ignore them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <functional>

#include "engine/audio/sound.h"

namespace engine {

/// A voice that ran out at timeMs (all its passes played).
struct VoiceEnded {
  int channel = 0;
  double timeMs = 0;
};

/// One output behind Audio. Channels are 1-based; Audio never starts a voice on a busy channel.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Starts `sound` on `channel` at nowMs; loops as in Audio::play (0 once, N extra, -1 forever),
  /// edgeFadeMs as in PlayOptions.
  virtual void start(int channel, const SoundHandle& sound, int loops, double edgeFadeMs, double nowMs) = 0;
  /// Silences the channel's voice at once (no end is reported for it).
  virtual void stop(int channel, double nowMs) = 0;
  /// Holds (true) or releases (false) the channel's voice, keeping its position.
  virtual void setPaused(int channel, bool paused, double nowMs) = 0;
  /// The earliest voice that ended at or before untilMs, removed from the backend; nullopt if none.
  virtual std::optional<VoiceEnded> nextEnded(double untilMs) = 0;
  /// Game time at which the next voice ends, for a caller that sleeps until then; infinity when
  /// none will, or when the backend wakes its caller itself (wakeEvent()).
  virtual double nextEndMs() const = 0;
  /// Position in ms within the current pass of the channel's voice (0 when idle).
  virtual double positionMs(int channel, double nowMs) const = 0;
};

/// The SDL event type a backend pushes when a voice ran out on a thread of its own, so that a
/// loop waiting for events wakes to notify the end; 0 before any device was opened.
std::uint32_t audioWakeEvent();

/// The no-device backend: voices advance with the game time given to update(), so ends fall at
/// exact virtual times. Used headless and when no audio device can be opened.
std::unique_ptr<AudioBackend> makeSilentAudioBackend();

/// The real output: an SDL audio device with our own mixer in its callback. When no device can
/// be opened, logs why through `log` and returns the silent backend instead.
std::unique_ptr<AudioBackend> makeDeviceAudioBackend(std::function<void(std::string_view)> log = {});

}  // namespace engine
