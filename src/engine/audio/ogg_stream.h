#pragma once
// Decodes Ogg Vorbis bytes held in memory to 16-bit stereo at Sound::kRate, pass by pass.
// Internal to the audio library.

#include <cstdint>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

namespace engine::audio_detail {

class OggStream {
 public:
  OggStream() = default;
  ~OggStream();
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;

  /// Opens the bytes (which must outlive the stream); false and *error when they are not Vorbis.
  bool open(const std::vector<std::uint8_t>& bytes, std::string* error);
  /// Writes up to `frames` stereo frames; fewer only at the end of the pass (0 once it is over).
  int read(std::int16_t* out, int frames);
  /// Back to the start of the pass.
  bool rewind();
  /// Source sample rate and channel count.
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  /// Total source frames of one pass (ov_pcm_total).
  std::int64_t totalFrames() const { return total_; }
  /// Output frames produced since the start of the pass.
  std::int64_t producedFrames() const { return produced_; }

 private:
  // Source frames decoded at a time when the buffer runs dry (a quarter of a second at 44.1 kHz).
  static constexpr std::size_t kDecodeAheadFrames = 11025;
  struct Memory {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
  };
  static std::size_t readCallback(void* ptr, std::size_t size, std::size_t count, void* source);
  static int seekCallback(void* source, ogg_int64_t offset, int whence);
  static long tellCallback(void* source);
  // Appends decoded source frames (stereo) to src_; false at the end of the pass.
  bool decodeMore();
  // read() when the source is at the mixer's rate.
  int readSameRate(std::int16_t* out, int frames);
  // Forgets the source frames before `frame`, keeping the read position on the same frame.
  void dropBefore(std::size_t frame);

  OggVorbis_File file_{};
  bool opened_ = false;
  Memory memory_;
  int rate_ = 0;
  int channels_ = 0;
  std::int64_t total_ = 0;
  std::int64_t produced_ = 0;
  // Source frames waiting to be resampled, and the read position within them.
  std::vector<std::int16_t> src_;
  double srcPos_ = 0;
  bool srcEnded_ = false;
};

/// Linear resampling of interleaved stereo from `rate` to Sound::kRate.
std::vector<std::int16_t> resampleStereo(const std::vector<std::int16_t>& in, int rate);

}  // namespace engine::audio_detail
