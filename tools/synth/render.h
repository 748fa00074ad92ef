#pragma once
// Turns a parsed score into normalised sample buffers.

#include <vector>

#include "score.h"

namespace synth {

/// Rendered sound: one buffer per channel, samples in [-1, 1].
struct Audio {
  int sampleRate = 44100;
  std::vector<std::vector<float>> channels;
  /// Frames per channel.
  size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

/// What normalisation did, for the tool's one log line.
struct RenderReport {
  double loudnessDb = 0;  // gated RMS after normalisation
  double gainDb = 0;      // gain applied to reach the target
  double limitDb = 0;     // deepest gain reduction of the peak limiter (<= 0)
};

/// Renders every placement. A looping score is exactly its loop long and periodic: notes and
/// effect tails past the end carry on at the start. Then normalises to the score's loudness
/// target under its peak ceiling.
Audio render(const Score& score, RenderReport* report = nullptr);

/// Loudness in dB: RMS of the signal weighted as the ear hears it (bass cut, highs lifted, as in
/// loudness metering) over 100 ms blocks, ignoring blocks 20 dB below the loudest.
double gatedLoudness(const Audio& audio);

/// Peak sample magnitude over all channels.
double peakLevel(const Audio& audio);

}  // namespace synth
