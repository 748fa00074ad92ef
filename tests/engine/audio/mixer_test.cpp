// The device mixer without a device: passes, pauses, ends and clamping, sample by sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/audio/mixer.h"
#include "tests/engine/audio/ogg_fixture.h"

namespace engine::audio_detail {
namespace {

SoundHandle constant(int frames, std::int16_t value) {
  // Samples are interleaved, so each frame takes two, both with the same value.
  return Sound::fromPcm(std::vector<std::int16_t>(static_cast<std::size_t>(frames) * 2, value), "c");
}

// A voice is prepared first and then installed on its channel. A fade of 0 ms means no fade.
void start(Mixer& mixer, int channel, const SoundHandle& sound, int loops, double edgeFadeMs = 0) {
  Mixer::Voice v = Mixer::prepare(sound, loops, edgeFadeMs);
  mixer.install(channel, v);
}

// Left samples of the whole voice, mixed until it ends.
std::vector<int> playOut(Mixer& mixer) {
  std::vector<int> left;
  std::vector<std::int16_t> out(256 * 2);
  Mixer::Voice gone;
  // Asking for the ended voice also takes the report, so callers cannot ask for it again. The
  // block limit ends the loop if a voice does not finish. The last block is mixed whole, so the
  // result can have silence after the sound.
  for (int block = 0; block < 10000 && mixer.takeEnded(gone) == 0; ++block) {
    mixer.mix(out.data(), 256);
    for (int i = 0; i < 256; ++i) left.push_back(out[i * 2]);
  }
  return left;
}

int largestStep(const std::vector<int>& s, std::size_t from, std::size_t to) {
  int step = 0;
  // Compares neighbours from index from up to but not including to; a click shows up as a large
  // step.
  for (std::size_t i = from + 1; i < to && i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
  return step;
}

TEST(MixerTest, SumsVoicesClampsAndEndsEachAfterItsPasses) {
  Mixer mixer;
  start(mixer, 2, constant(100, 1000), 0);
  start(mixer, 5, constant(100, 32000), 1);
  std::vector<std::int16_t> out(300 * 2);
  mixer.mix(out.data(), 300);
  EXPECT_EQ(out[0], 32767) << "1000 + 32000 clamps";
  // Frame f has its left sample at f * 2 and its right one just after, so this is the right side
  // of frame 99, the last in which both voices sound.
  EXPECT_EQ(out[99 * 2 + 1], 32767);
  EXPECT_EQ(out[100 * 2], 32000) << "the first voice has ended; the second plays its repeat";
  EXPECT_EQ(out[199 * 2], 32000);
  EXPECT_EQ(out[200 * 2], 0);
  Mixer::Voice gone;
  // Ended voices are handed out one per call, and 0 means there are no more.
  EXPECT_EQ(mixer.takeEnded(gone), 2);
  EXPECT_EQ(mixer.takeEnded(gone), 5);
  EXPECT_EQ(mixer.takeEnded(gone), 0);
}

// A device held back (a browser before the first gesture) would play everything started meanwhile
// at once when it comes: what has an end and was started before the given time ends unheard.
TEST(MixerTest, AHeldBackDeviceEndsWhatWasStartedBeforeItCameAndKeepsMusicWithoutEnd) {
  struct Case {
    int channel;
    int loops;
    std::int64_t startedMs;
    bool paused;
    bool ends;
  };
  const Case cases[] = {
      {1, 0, 100, false, true},    // an effect from long before
      {2, 3, 100, false, true},    // repeats that would all come late
      {3, -1, 100, false, false},  // music without end starts when it can be heard
      {4, 0, 900, false, false},   // started just now: the gesture's own sound
      {5, 0, 100, true, true},     // held by the game, and as late
  };
  Mixer mixer;
  for (const Case& c : cases) {
    Mixer::Voice v = Mixer::prepare(constant(100000, 1000), c.loops);
    v.startedMs = c.startedMs;
    mixer.install(c.channel, v);
    mixer.setPaused(c.channel, c.paused);
  }
  EXPECT_TRUE(mixer.endStale(500));
  std::vector<int> ended;
  Mixer::Voice gone;
  for (int channel; (channel = mixer.takeEnded(gone)) != 0;) ended.push_back(channel);
  std::vector<int> expected;
  for (const Case& c : cases)
    if (c.ends) expected.push_back(c.channel);
  EXPECT_EQ(ended, expected);
  EXPECT_FALSE(mixer.endStale(500)) << "nothing left to end";
  std::vector<std::int16_t> out(10 * 2);
  mixer.mix(out.data(), 10);
  EXPECT_EQ(out[0], 2000) << "the music and the new sound play";
}

// The device wakes a sleeping loop when mix() says a voice ran out: it says so in the call where
// the voice ends, and not before or after.
TEST(MixerTest, MixTellsTheCallInWhichAVoiceRanOut) {
  Mixer mixer;
  start(mixer, 3, constant(100, 500), 0);
  std::vector<std::int16_t> out(60 * 2);
  EXPECT_FALSE(mixer.mix(out.data(), 60));
  EXPECT_TRUE(mixer.mix(out.data(), 60));
  EXPECT_FALSE(mixer.mix(out.data(), 60));
}

TEST(MixerTest, APausedVoiceKeepsItsPlace) {
  Mixer mixer;
  std::vector<std::int16_t> ramp(200 * 2);
  // Each frame holds its own number, so a sample's value tells which frame was played.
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
  // The margin is wider than a block. The last block can pass the limit by at most 511 frames,
  // which still leaves the third pass unfinished.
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

// A track that starts and ends loud joins the next without a click: its first pass rises from
// silence and its last falls to it, while the join between its own passes stays seamless.
TEST(MixerTest, AnEdgeFadeStartsAndEndsAtSilenceAndLeavesItsOwnJoinsAlone) {
  Mixer mixer;
  const int pass = 2000;
  start(mixer, 4, constant(pass, 20000), 1, 10);
  const std::vector<int> s = playOut(mixer);
  // The fade is linear, so half of it gives about half of 20000. The fall in the last pass mirrors
  // the rise.
  const int fade = 441;  // 10 ms at 44.1 kHz
  ASSERT_GE(s.size(), 2u * pass);
  EXPECT_EQ(s[0], 0);
  EXPECT_NEAR(s[fade / 2], 10000, 100);
  EXPECT_EQ(s[fade], 20000);
  EXPECT_EQ(s[pass - 1], 20000) << "the repeat starts at full level";
  EXPECT_EQ(s[pass], 20000);
  EXPECT_NEAR(s[2 * pass - 1 - fade / 2], 10000, 100);
  EXPECT_EQ(s[2 * pass - 1], 0);
  // A linear fade moves about 20000 / 441, or 45, per sample; one more allows for rounding.
  EXPECT_LE(largestStep(s, 0, 2 * pass), 20000 / fade + 1) << "no jump anywhere";

  // The channel can be used again because playOut has taken the ended voice. The earlier fade must
  // not carry over to this one.
  start(mixer, 4, constant(pass, 20000), 0);
  const std::vector<int> plain = playOut(mixer);
  EXPECT_EQ(plain[0], 20000) << "no fade asked, none given";
  EXPECT_EQ(plain[pass - 1], 20000);
}

TEST(MixerTest, ACompressedVoiceFadesToSilenceAtItsEnd) {
  auto sound = Sound::fromBytes(testing_ogg::encodeTone(0.3, 44100, 2), "music", SoundStorage::Compressed);
  ASSERT_TRUE(sound && sound->compressed());
  Mixer mixer;
  start(mixer, 4, sound, 0, 20);
  std::vector<int> s = playOut(mixer);
  while (!s.empty() && s.back() == 0) s.pop_back();
  ASSERT_GT(s.size(), 2000u);
  int loudest = 0;
  for (int v : s) loudest = std::max(loudest, std::abs(v));
  // The limits below are a fiftieth of the loudest sample, so the tone must be clearly audible for
  // them to mean anything.
  ASSERT_GT(loudest, 1000);
  EXPECT_LE(std::abs(s.front()), loudest / 50) << "starts from silence";
  EXPECT_LE(std::abs(s.back()), loudest / 50) << "ends at silence";
}

TEST(MixerTest, AnEmptySoundRepeatedForeverEndsInsteadOfSpinning) {
  Mixer mixer;
  // A pass without frames adds nothing to the block, so repeating it until the block is full would
  // not finish.
  start(mixer, 1, constant(0, 0), -1);
  std::vector<std::int16_t> out(64 * 2);
  mixer.mix(out.data(), 64);
  Mixer::Voice gone;
  EXPECT_EQ(mixer.takeEnded(gone), 1);
}

}  // namespace
}  // namespace engine::audio_detail
