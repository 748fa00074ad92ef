#pragma once
// A sound held in memory for the whole run. Short effects are decoded once to PCM; long music
// stays as its compressed Ogg Vorbis bytes and is decoded while it plays, so six music tracks
// cost a few megabytes instead of tens. Either way no play ever reads a file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// How a sound is kept in memory.
enum class SoundStorage {
  Auto,        ///< Decoded when its PCM would fit in kAutoDecodeLimitBytes, else compressed.
  Decoded,     ///< Interleaved 16-bit stereo PCM at Sound::kRate.
  Compressed,  ///< The Ogg Vorbis file bytes, decoded on the fly (Ogg files only).
};

/// One loaded sound; immutable once loaded and shared by every channel that plays it.
class Sound {
 public:
  /// Output format of the mixer: decoded sounds are converted to it when loaded.
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;
  /// Auto storage decodes sounds whose PCM is at most this size (about 6 s of stereo).
  static constexpr std::size_t kAutoDecodeLimitBytes = 1u << 20;

  /// Reads and prepares the file (Ogg Vorbis or WAV); nullptr and *error on failure.
  static std::shared_ptr<const Sound> load(const std::string& path, std::string name,
                                           SoundStorage storage = SoundStorage::Auto,
                                           std::string* error = nullptr);
  /// Prepares a sound from file bytes already in memory; nullptr and *error on failure.
  static std::shared_ptr<const Sound> fromBytes(std::vector<std::uint8_t> bytes, std::string name,
                                                SoundStorage storage = SoundStorage::Auto,
                                                std::string* error = nullptr);
  /// A decoded sound from interleaved stereo samples at kRate (tests and generated sounds).
  static std::shared_ptr<const Sound> fromPcm(std::vector<std::int16_t> samples, std::string name);

  /// The handle name shown in the play log (e.g. "buttonFX").
  const std::string& name() const { return name_; }
  /// Length of one pass in ms, known without decoding (ov_pcm_total for compressed sounds).
  double durationMs() const { return static_cast<double>(frames_) * 1000.0 / sourceRate_; }
  /// Length of one pass in sample frames at the source rate.
  std::int64_t frames() const { return frames_; }
  /// Sample rate of the source (kRate for decoded sounds).
  int sourceRate() const { return sourceRate_; }
  /// True when the sound is kept as compressed Ogg bytes.
  bool compressed() const { return !ogg_.empty(); }
  /// Interleaved stereo PCM at kRate; empty for a compressed sound.
  const std::vector<std::int16_t>& pcm() const { return pcm_; }
  /// The compressed file bytes; empty for a decoded sound.
  const std::vector<std::uint8_t>& oggBytes() const { return ogg_; }
  /// Bytes this sound keeps in memory.
  std::size_t memoryBytes() const { return pcm_.size() * sizeof(std::int16_t) + ogg_.size(); }

 private:
  Sound() = default;
  std::string name_;
  std::int64_t frames_ = 0;
  int sourceRate_ = kRate;
  std::vector<std::int16_t> pcm_;
  std::vector<std::uint8_t> ogg_;
};

/// Shared handle of a loaded sound.
using SoundHandle = std::shared_ptr<const Sound>;

}  // namespace engine
