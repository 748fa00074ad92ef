// Loading sounds: durations known without playing, music kept compressed, effects decoded.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/audio/ogg_stream.h"
#include "tests/engine/audio/ogg_fixture.h"

namespace engine {
namespace {

using testing_ogg::encodeTone;

// One row of the table: the tone to encode, the storage asked for, and whether the loaded sound
// should still hold its compressed form.
struct OggCase {
  double seconds;
  int rate;
  int channels;
  SoundStorage storage;
  bool keptCompressed;
};

class OggLoading : public ::testing::TestWithParam<OggCase> {};

TEST_P(OggLoading, DurationAndStorage) {
  const OggCase& c = GetParam();
  std::vector<std::uint8_t> bytes = encodeTone(c.seconds, c.rate, c.channels);
  // Taken before the move below, because a moved-from vector no longer has the size to compare
  // with memoryBytes().
  const std::size_t fileBytes = bytes.size();
  std::string error;
  SoundHandle sound = Sound::fromBytes(std::move(bytes), "s", c.storage, &error);
  ASSERT_TRUE(sound) << error;
  EXPECT_NEAR(sound->durationMs(), c.seconds * 1000, 1.0);
  EXPECT_EQ(sound->compressed(), c.keptCompressed);
  // A sound kept compressed must account for exactly the bytes it was given. A decoded one is
  // measured by sample count, so the 0.4 s mono tone is held to the same stereo formula as the
  // others.
  if (c.keptCompressed) {
    EXPECT_EQ(sound->memoryBytes(), fileBytes);
  } else {
    // Decoded to stereo at the mixer rate, whatever the source.
    EXPECT_NEAR(static_cast<double>(sound->pcm().size()), c.seconds * Sound::kRate * 2, 8.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OggLoading,
    ::testing::Values(OggCase{0.5, 44100, 2, SoundStorage::Auto, false},    // an effect
                      OggCase{0.4, 22050, 1, SoundStorage::Auto, false},    // mono, other rate
                      OggCase{8.0, 44100, 2, SoundStorage::Auto, true},     // music stays small
                      OggCase{0.5, 44100, 2, SoundStorage::Compressed, true},
                      OggCase{8.0, 44100, 2, SoundStorage::Decoded, false}));

TEST(OggStreamTest, DecodesOnePassThenRewindsToTheSameLength) {
  const auto bytes = encodeTone(1.0, 22050, 2);
  audio_detail::OggStream stream;
  std::string error;
  ASSERT_TRUE(stream.open(bytes, &error)) << error;
  std::vector<std::int16_t> buffer(1000 * 2);
  // A pass ends at the first read that returns 0, so the total is what one run through the stream
  // delivers.
  auto countPass = [&] {
    long total = 0;
    while (const int n = stream.read(buffer.data(), 1000)) total += n;
    return total;
  };
  const long first = countPass();
  EXPECT_NEAR(first, 44100, 4);
  // The second count must equal the first exactly, not just nearly, so rewinding has to restore
  // everything that affects the length.
  ASSERT_TRUE(stream.rewind());
  EXPECT_EQ(countPass(), first);
}

TEST(SoundFiles, WavIsDecodedAndBadFilesAreRefused) {
  const std::string dir = ::testing::TempDir();
  // 0.5 s of 8 kHz mono 16-bit silence.
  const std::uint32_t frames = 4000, rate = 8000, dataBytes = frames * 2;
  std::string wav = "RIFF";
  // Both helpers write the low byte first, as WAV requires, whatever the byte order of the
  // machine.
  auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xFF); };
  auto put16 = [&](std::uint16_t v) { wav += static_cast<char>(v & 0xFF); wav += static_cast<char>(v >> 8); };
  // The size field leaves out its own four bytes and the RIFF tag: the 44-byte header less 8 is
  // 36, and with 8000 data bytes it holds 8036.
  put32(36 + dataBytes);
  wav += "WAVEfmt ";
  // The format chunk: 16 bytes long, plain PCM, one channel, 8000 frames a second, 16000 bytes a
  // second, 2 bytes a frame, 16 bits a sample.
  put32(16); put16(1); put16(1); put32(rate); put32(rate * 2); put16(2); put16(16);
  wav += "data";
  put32(dataBytes);
  wav += std::string(dataBytes, '\0');
  // Each temporary stream closes at the end of its statement, so the files are complete on disk
  // before anything loads them.
  std::ofstream(dir + "/tone.wav", std::ios::binary) << wav;
  std::ofstream(dir + "/bad.ogg", std::ios::binary) << "OggS but not really a vorbis stream";
  std::ofstream(dir + "/bad.m4a", std::ios::binary) << "....ftypM4A ";

  std::string error;
  auto sound = Sound::load(dir + "/tone.wav", "tone", SoundStorage::Auto, &error);
  ASSERT_TRUE(sound) << error;
  EXPECT_NEAR(sound->durationMs(), 500, 0.1);
  EXPECT_FALSE(sound->compressed());

  for (const char* name : {"bad.ogg", "bad.m4a", "missing.ogg"}) {
    // Cleared each time so that a message left by the previous file can't satisfy the check. The
    // file missing.ogg is not written by this test, which covers a path that can't be opened.
    error.clear();
    EXPECT_FALSE(Sound::load(dir + "/" + name, "x", SoundStorage::Auto, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

// The device backend's own mixer, on SDL's dummy driver: real time, so kept short.
TEST(DeviceBackend, ReportsTheEndOfASoundAndOfItsRepeats) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Audio audio(makeDeviceAudioBackend());
  auto sound = Sound::fromBytes(encodeTone(0.05, 44100, 2), "blip", SoundStorage::Compressed);
  auto effect = Sound::fromPcm(std::vector<std::int16_t>(2205 * 2, 1000), "pcm");
  ASSERT_TRUE(sound);
  // Declared before the owner and the callbacks that refer to it. Adding e.completed means that an
  // end not marked completed counts nothing, and the sound played with a repeat must still add
  // only one.
  int ends = 0;
  Owner owner;
  audio.play(sound, 4, 1, owner, [&](auto& e) { ends += e.completed; });
  audio.play(effect, 2, 0, owner, [&](auto& e) { ends += e.completed; });
  const auto start = std::chrono::steady_clock::now();
  // The deadline of three seconds turns a lost end into a failed check below instead of a test
  // that hangs.
  while (ends < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    audio.update(0);
  }
  EXPECT_EQ(ends, 2);
  EXPECT_FALSE(audio.isActive(4));
  EXPECT_FALSE(audio.isActive(2));
}

}  // namespace
}  // namespace engine
