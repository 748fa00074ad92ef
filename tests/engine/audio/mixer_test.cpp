// The device mixer without a device: passes, pauses, ends and clamping, sample by sample.

#include <gtest/gtest.h>

#include "engine/audio/mixer.h"
#include "tests/engine/audio/ogg_fixture.h"

namespace engine::audio_detail {
namespace {

SoundHandle constant(int frames, std::int16_t value) {
  return Sound::fromPcm(std::vector<std::int16_t>(static_cast<std::size_t>(frames) * 2, value), "c");
}

void start(Mixer& mixer, int channel, const SoundHandle& sound, int loops) {
  Mixer::Voice v = Mixer::prepare(sound, loops);
  mixer.install(channel, v);
}

TEST(MixerTest, SumsVoicesClampsAndEndsEachAfterItsPasses) {
  Mixer mixer;
  start(mixer, 2, constant(100, 1000), 0);
  start(mixer, 5, constant(100, 32000), 1);
  std::vector<std::int16_t> out(300 * 2);
  mixer.mix(out.data(), 300);
  EXPECT_EQ(out[0], 32767) << "1000 + 32000 clamps";
  EXPECT_EQ(out[99 * 2 + 1], 32767);
  EXPECT_EQ(out[100 * 2], 32000) << "the first voice has ended; the second plays its repeat";
  EXPECT_EQ(out[199 * 2], 32000);
  EXPECT_EQ(out[200 * 2], 0);
  Mixer::Voice gone;
  EXPECT_EQ(mixer.takeEnded(gone), 2);
  EXPECT_EQ(mixer.takeEnded(gone), 5);
  EXPECT_EQ(mixer.takeEnded(gone), 0);
}

TEST(MixerTest, APausedVoiceKeepsItsPlace) {
  Mixer mixer;
  std::vector<std::int16_t> ramp(200 * 2);
  for (int i = 0; i < 200; ++i) ramp[i * 2] = ramp[i * 2 + 1] = static_cast<std::int16_t>(i + 1);
  start(mixer, 4, Sound::fromPcm(ramp, "ramp"), 0);
  std::vector<std::int16_t> out(50 * 2);
  mixer.mix(out.data(), 50);
  EXPECT_EQ(out[49 * 2], 50);
  mixer.setPaused(4, true);
  mixer.mix(out.data(), 50);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(mixer.positionFrames(4), 50);
  mixer.setPaused(4, false);
  mixer.mix(out.data(), 50);
  EXPECT_EQ(out[0], 51);
}

TEST(MixerTest, ACompressedVoicePlaysEveryRepeatThenEnds) {
  auto sound = Sound::fromBytes(testing_ogg::encodeTone(0.2, 44100, 2), "music", SoundStorage::Compressed);
  ASSERT_TRUE(sound && sound->compressed());
  const auto pass = sound->frames();
  Mixer mixer;
  start(mixer, 4, sound, 2);
  std::vector<std::int16_t> out(512 * 2);
  std::int64_t mixed = 0;
  Mixer::Voice gone;
  while (mixed < 3 * pass - 600) {
    mixer.mix(out.data(), 512);
    mixed += 512;
  }
  EXPECT_EQ(mixer.takeEnded(gone), 0) << "still in its third pass";
  while (mixed < 3 * pass + 600) {
    mixer.mix(out.data(), 512);
    mixed += 512;
  }
  EXPECT_EQ(mixer.takeEnded(gone), 4);
}

TEST(MixerTest, AnEmptySoundRepeatedForeverEndsInsteadOfSpinning) {
  Mixer mixer;
  start(mixer, 1, constant(0, 0), -1);
  std::vector<std::int16_t> out(64 * 2);
  mixer.mix(out.data(), 64);
  Mixer::Voice gone;
  EXPECT_EQ(mixer.takeEnded(gone), 1);
}

}  // namespace
}  // namespace engine::audio_detail
