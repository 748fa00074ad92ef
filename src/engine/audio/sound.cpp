/*
 * Turns sound files, file bytes or raw samples into shared Sound objects in one of two forms:
 * interleaved 16-bit stereo PCM, or the untouched Ogg bytes. load reads a file and passes it to
 * fromBytes, which picks the decoder by the first four bytes and the form by the requested
 * storage. A failure comes back as null, with the reason in the error string when the caller gave
 * one. frames_ and sourceRate_ must refer to the same rate, because durationMs divides one by the
 * other.
 */
#include "engine/audio/sound.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/ogg_stream.h"

namespace engine {

namespace {

// Assembled byte by byte, so neither the host's byte order nor the pointer's alignment matters.
// The top byte is widened to unsigned first, since 128 or more shifted by 24 does not fit an int.
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Uncompressed PCM WAV (8 or 16 bit, mono or stereo) to stereo 16-bit at its own rate.
bool decodeWav(const std::vector<std::uint8_t>& b, std::vector<std::int16_t>& out, int& rate,
               std::string* error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    return fail(error, "not a WAV file");
  }
  int channels = 0, bits = 0, format = 0;
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;
  std::size_t at = 12;
  // Each chunk has an 8-byte header, an id and a size. Values are only collected here and used
  // after the loop, so "data" may come before "fmt ".
  while (at + 8 <= b.size()) {
    const std::uint32_t size = le32(b.data() + at + 4);
    const std::size_t body = at + 8;
    // The loop condition keeps body within the file, so this subtraction cannot wrap, while body +
    // size could where size_t has 32 bits.
    if (size > b.size() - body) return fail(error, "WAV chunk runs past the end of the file");
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      format = le16(b.data() + body);
      channels = le16(b.data() + body + 2);
      rate = static_cast<int>(le32(b.data() + body + 4));
      bits = le16(b.data() + body + 14);
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      data = b.data() + body;
      dataSize = size;
    }
    // Chunks are padded to an even length: a 5-byte body at 20 puts the next header at 26.
    at = body + size + (size & 1);
  }
  // Also catches a missing "fmt " chunk, which leaves format at 0, and a rate too large for int,
  // which turns negative.
  if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 || rate <= 0 || !data) {
    return fail(error, "unsupported WAV format (want PCM, 8 or 16 bit, mono or stereo)");
  }
  const std::size_t frameBytes = static_cast<std::size_t>(channels * bits / 8);
  // A partial last frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2 frames.
  const std::size_t frames = dataSize / frameBytes;
  out.resize(frames * 2);
  for (std::size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < 2; ++c) {
      // Mono has only channel 0, so both output sides get the same sample.
      const int src = channels == 2 ? c : 0;
      const std::uint8_t* p = data + f * frameBytes + static_cast<std::size_t>(src * bits / 8);
      // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes
      // 32512.
      out[f * 2 + c] = bits == 16 ? static_cast<std::int16_t>(le16(p))
                                  : static_cast<std::int16_t>((p[0] - 128) << 8);
    }
  }
  return true;
}

bool isOgg(const std::vector<std::uint8_t>& b) { return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0; }

}  // namespace

std::shared_ptr<const Sound> Sound::load(const std::string& path, std::string name, SoundStorage storage,
                                         std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Collected locally so the path can be put in front, and so a null error needs no special case.
  std::string why;
  auto sound = fromBytes(std::move(bytes), std::move(name), storage, &why);
  if (!sound && error) *error = path + ": " + why;
  return sound;
}

std::shared_ptr<const Sound> Sound::fromBytes(std::vector<std::uint8_t> bytes, std::string name,
                                              SoundStorage storage, std::string* error) {
  // The constructor is private, which rules out std::make_shared.
  std::shared_ptr<Sound> sound(new Sound());
  sound->name_ = std::move(name);
  if (isOgg(bytes)) {
    audio_detail::OggStream stream;
    if (!stream.open(bytes, error)) return nullptr;
    // Works out the decoded size without decoding: 220500 frames at 22050 Hz become 441000 at
    // kRate, or 1764000 bytes, which is over the limit, so Auto keeps them compressed.
    const double outFrames = static_cast<double>(stream.totalFrames()) * kRate / stream.rate();
    const double decodedBytes = outFrames * kChannels * sizeof(std::int16_t);
    const bool decode = storage == SoundStorage::Decoded ||
                        (storage == SoundStorage::Auto && decodedBytes <= kAutoDecodeLimitBytes);
    if (!decode) {
      // Frames and rate stay those of the source here, and both are read before the bytes are
      // moved out.
      sound->frames_ = stream.totalFrames();
      sound->sourceRate_ = stream.rate();
      sound->ogg_ = std::move(bytes);
      return sound;
    }
    std::vector<std::int16_t>& pcm = sound->pcm_;
    pcm.reserve(static_cast<std::size_t>(outFrames + 16) * 2);
    // Room for 4096 stereo frames; read counts frames, so n of them are n * 2 samples.
    std::int16_t chunk[4096 * 2];
    while (const int n = stream.read(chunk, 4096)) pcm.insert(pcm.end(), chunk, chunk + n * 2);
  } else if (storage == SoundStorage::Compressed) {
    if (error) *error = "only Ogg Vorbis sounds can be kept compressed";
    return nullptr;
  } else {
    std::vector<std::int16_t> pcm;
    int rate = 0;
    if (!decodeWav(bytes, pcm, rate, error)) {
      // Without a RIFF tag the data is neither known format, so the WAV message gives way to a
      // general one; a damaged RIFF file keeps decodeWav's reason.
      if (error && bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) != 0) {
        *error = "unknown sound format (want Ogg Vorbis or WAV)";
      }
      return nullptr;
    }
    sound->pcm_ = audio_detail::resampleStereo(pcm, rate);
  }
  sound->pcm_.shrink_to_fit();
  sound->frames_ = static_cast<std::int64_t>(sound->pcm_.size() / 2);
  sound->sourceRate_ = kRate;
  return sound;
}

std::shared_ptr<const Sound> Sound::fromPcm(std::vector<std::int16_t> samples, std::string name) {
  std::shared_ptr<Sound> sound(new Sound());
  sound->name_ = std::move(name);
  // A silent sample completes an odd last frame, so the PCM holds whole left and right pairs.
  if (samples.size() % 2) samples.push_back(0);
  sound->pcm_ = std::move(samples);
  sound->frames_ = static_cast<std::int64_t>(sound->pcm_.size() / 2);
  return sound;
}

}  // namespace engine
