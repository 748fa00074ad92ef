#pragma once
// The voices of the device backend and the mixing of them into one stereo buffer. Internal to
// the audio library; kept apart from SDL so it can be tested without a sound device. Not
// thread-safe by itself: the device backend calls it under the device lock.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/audio/ogg_stream.h"
#include "engine/audio/sound.h"

namespace engine::audio_detail {

class Mixer {
 public:
  /// Voices 1..kVoices-1 (0 is unused so channel numbers index directly).
  static constexpr int kVoices = 64;

  /// One voice on a channel, ready to install (opening a compressed sound parses its headers,
  /// so it is done before taking the device lock).
  struct Voice {
    SoundHandle sound;
    std::unique_ptr<OggStream> stream;  // for compressed sounds
    std::int64_t frame = 0;             // next frame of a decoded sound
    int loopsLeft = 0;                  // -1 without end
    std::int64_t fadeFrames = 0;        // edge fade of the first and the last pass
    bool firstPass = true;
    bool paused = false;
    bool ended = false;
    std::int64_t startedMs = 0;         // the device's clock when it was started
  };

  /// A voice for `sound` playing 1 + loops passes (loops -1: without end), its first pass
  /// faded in and its last faded out over edgeFadeMs.
  static Voice prepare(const SoundHandle& sound, int loops, double edgeFadeMs = 0);

  /// Swaps `voice` into the channel; the previous voice comes back in `voice` (free it unlocked).
  void install(int channel, Voice& voice);
  /// Holds or releases a channel.
  void setPaused(int channel, bool paused);
  /// Ends every voice that has an end (a set number of passes) and was started before beforeMs: a
  /// device that asked for no sound since then was held back (a browser before the player's first
  /// gesture), and such a sound would come late, all of them at once. Music without end waits to
  /// be heard. True when a voice ended.
  bool endStale(std::int64_t beforeMs);
  /// The first channel whose voice ran out, moved into `gone` (free it unlocked); 0 when none.
  int takeEnded(Voice& gone);
  /// Output frames played within the current pass of the channel.
  std::int64_t positionFrames(int channel) const;
  /// Mixes every sounding voice into `out` (interleaved stereo), clamping the sum; true when a
  /// voice ran out in this call.
  bool mix(std::int16_t* out, int frames);

 private:
  static constexpr int kBlockFrames = 1024;
  int render(Voice& v, std::int16_t* out, int frames);
  static void fadeEdges(const Voice& v, std::int64_t passFrame, std::int16_t* out, int frames);
  std::array<Voice, kVoices> voices_;
  std::array<std::int16_t, kBlockFrames * 2> scratch_{};
  std::array<int, kBlockFrames * 2> sum_{};
};

}  // namespace engine::audio_detail
