// Channel rules on the silent backend, driven by a virtual clock of 30 frames a second.

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio.h"

namespace engine {
namespace {

constexpr double kFrameMs = 1000.0 / 30.0;

// A silent sound of exactly `ms` milliseconds.
SoundHandle tone(double ms, const std::string& name) {
  // Cut to whole frames, so a tone can be a fraction of a sample frame shorter than asked. Each
  // frame holds two samples, left and right.
  const auto frames = static_cast<std::size_t>(ms * Sound::kRate / 1000.0);
  return Sound::fromPcm(std::vector<std::int16_t>(frames * 2, 0), name);
}

class AudioChannels : public ::testing::Test {
 protected:
  // Steps frame by frame up to `ms`, as the main loop does.
  void runTo(double ms) {
    // The margin lets a frame that ends on ms count despite rounding in the summed clock.
    while (now_ + kFrameMs <= ms + 1e-9) {
      now_ += kFrameMs;
      audio_.update(now_);
    }
    // A last short step lands exactly on ms, so tests can look at the moment just before and at an
    // end.
    if (now_ < ms) {
      now_ = ms;
      audio_.update(now_);
    }
  }

  Owner owner_;  // asks for the end notifications
  Audio audio_{makeSilentAudioBackend()};
  double now_ = 0;
};

TEST_F(AudioChannels, ReservedChannelsAreNeverPickedAutomatically) {
  audio_.reserveChannels(10);
  const auto sound = tone(1000, "a");
  EXPECT_EQ(audio_.play(sound), 11);
  EXPECT_EQ(audio_.play(sound), 12);
  // An explicit reserved channel is still playable.
  EXPECT_EQ(audio_.play(sound, 3), 3);
  // Fills what is left above the reserved range. The next automatic play then returns 0, the value
  // for a refused play, although channels such as 1 are free.
  for (int c = 13; c <= Audio::kChannels; ++c) ASSERT_EQ(audio_.play(sound), c);
  EXPECT_EQ(audio_.play(sound), 0) << "every free channel is reserved";
  EXPECT_FALSE(audio_.isActive(1));
}

TEST_F(AudioChannels, PlayOnABusyChannelIsRefusedAndTheRunningSoundGoesOn) {
  int ends = 0;
  ASSERT_EQ(audio_.play(tone(1000, "blast"), 6, 0, owner_, [&](auto&) { ++ends; }), 6);
  runTo(400);
  // Adds 100 instead of 1, so a callback from the refused play would show up in the count.
  EXPECT_EQ(audio_.play(tone(200, "second"), 6, 0, owner_, [&](auto&) { ends += 100; }), 0);
  audio_.pause(6);
  EXPECT_EQ(audio_.play(tone(200, "third"), 6), 0) << "a paused channel is busy too";
  // Pause and resume happen at the same clock time, so the first sound still ends at 1000 ms.
  audio_.resume(6);
  EXPECT_EQ(audio_.soundOn(6), "blast");
  runTo(1000);
  EXPECT_EQ(ends, 1);
  ASSERT_EQ(audio_.plays().size(), 1u) << "refused plays are not logged";
  EXPECT_EQ(audio_.plays()[0].sound, "blast");
}

TEST_F(AudioChannels, PlayLogKeepsOnlyTheMostRecentPlays) {
  const auto sound = tone(10, "tick");
  const std::size_t total = Audio::kKeptPlays + 25;
  for (std::size_t i = 0; i < total; ++i) {
    ASSERT_NE(audio_.play(sound, 2), 0);
    // 10 ms is shorter than a frame, so one step is enough. Play i therefore starts at i frames,
    // and after 25 dropped entries the oldest one kept is at 25 frames.
    runTo(now_ + kFrameMs);  // the tick ends, freeing its channel
  }
  const auto plays = audio_.plays();
  ASSERT_EQ(plays.size(), Audio::kKeptPlays);
  // The oldest went first: the log starts at play 26 and ends with the last one.
  EXPECT_NEAR(plays.front().timeMs, 25 * kFrameMs, 1e-6);
  EXPECT_NEAR(plays.back().timeMs, (total - 1) * kFrameMs, 1e-6);
}

TEST_F(AudioChannels, BadChannelsAndNullSoundsAreRefused) {
  const auto sound = tone(100, "a");
  // One channel below the range and one above. Like the null sound, they return 0 and leave no
  // entry in the log.
  for (int channel : {-1, Audio::kChannels + 1}) EXPECT_EQ(audio_.play(sound, channel), 0);
  EXPECT_EQ(audio_.play(nullptr, 2), 0);
  EXPECT_TRUE(audio_.plays().empty());
}

TEST_F(AudioChannels, EndNotificationRunsFromUpdateAtTheEndTimeWithTheChannelFree) {
  std::vector<AudioEndEvent> seen;
  bool freeInside = false;
  audio_.play(tone(1000, "record"), 3, 0, owner_, [&](const AudioEndEvent& e) {
                                       seen.push_back(e);
                                       // The channel must be free by now, so that a callback can
                                       // start the next sound on the one that just ended.
                                       freeInside = !audio_.isActive(3);
                                     });
  runTo(990);
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(audio_.isPlaying(3));
  runTo(1000);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].channel, 3);
  EXPECT_EQ(seen[0].sound, "record");
  EXPECT_TRUE(seen[0].completed);
  EXPECT_TRUE(freeInside);
}

TEST_F(AudioChannels, AnEndForADestroyedOwnerOrForNoOwnerIsDropped) {
  // The callbacks add 1, 10 and 100, so the total tells which of them ran: 10 means only the one
  // whose owner is still alive.
  int ends = 0;
  std::vector<std::string> log;
  Audio audio(makeSilentAudioBackend(), [&](std::string_view line) { log.emplace_back(line); });
  auto leaving = std::make_unique<Owner>();
  audio.play(tone(100, "a"), 1, 0, *leaving, [&](const AudioEndEvent&) { ++ends; });
  audio.play(tone(100, "b"), 2, 0, owner_, [&](const AudioEndEvent&) { ends += 10; });
  // The sound itself is accepted and gets its channel; only its end notification is dropped, with
  // a line in the log. The destroyed owner's is dropped without one.
  EXPECT_EQ(audio.play(tone(100, "c"), PlayOptions{3, 0, [&](const AudioEndEvent&) { ends += 100; }, nullptr}), 3);
  leaving.reset();
  audio.update(500);
  EXPECT_EQ(ends, 10);
  EXPECT_EQ(log, std::vector<std::string>{"audio: an end notification without an owner is dropped"});
}

// A 500 ms sound plays loops + 1 times, so 4 ends at 2500 ms; -1 repeats forever.
struct RepeatCase {
  int loops;
  double endsAtMs;  // 0 = never
};

class AudioRepeats : public AudioChannels, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(AudioRepeats, LoopsCountExtraPasses) {
  double endedAt = 0;
  audio_.play(tone(500, "s"), 1, GetParam().loops,
              owner_, [&](auto&) { endedAt = audio_.nowMs(); });
  runTo(GetParam().endsAtMs > 0 ? GetParam().endsAtMs - 1 : 60000);
  EXPECT_EQ(endedAt, 0);
  if (GetParam().endsAtMs > 0) {
    // The update that notices the end comes about 32 ms after it, yet nowMs inside the callback
    // gives the end time itself, not the time of the update.
    runTo(GetParam().endsAtMs + 40);
    EXPECT_NEAR(endedAt, GetParam().endsAtMs, 1e-6);
  } else {
    EXPECT_TRUE(audio_.isPlaying(1));
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, AudioRepeats,
                         ::testing::Values(RepeatCase{0, 500}, RepeatCase{1, 1000}, RepeatCase{4, 2500},
                                           RepeatCase{-1, 0}));

TEST_F(AudioChannels, PauseKeepsThePositionAndDelaysTheEnd) {
  double endedAt = 0;
  audio_.play(tone(1000, "music"), 4, 0, owner_, [&](auto&) { endedAt = audio_.nowMs(); });
  runTo(300);
  audio_.pause(4);
  EXPECT_TRUE(audio_.isPaused(4));
  EXPECT_FALSE(audio_.isPlaying(4));
  // The clock moves on by 1000 ms while the position stays at 300. The end moves by the same
  // amount, from 1000 to 2000.
  runTo(1300);
  EXPECT_NEAR(audio_.positionMs(4), 300, 1e-6);
  EXPECT_EQ(endedAt, 0) << "a paused sound does not end";
  audio_.resume(4);
  runTo(1500);
  EXPECT_NEAR(audio_.positionMs(4), 500, 1e-6);
  runTo(2100);
  EXPECT_NEAR(endedAt, 2000, 1e-6);
}

TEST_F(AudioChannels, StopNotifiesNotCompletedLaterAndFreesTheChannelAtOnce) {
  std::vector<AudioEndEvent> seen;
  audio_.play(tone(1000, "buttonFX"), 2, 0, owner_, [&](auto& e) { seen.push_back(e); });
  runTo(100);
  // Stopping frees the channel now but leaves the notification to the next update, so no callback
  // runs inside the caller's stop.
  audio_.stop(2);
  // A cut effect: stop then play at once, with no callback in between.
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(audio_.play(tone(1000, "buttonFX"), 2), 2);
  runTo(200);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].completed);
  // Past 1000 ms, where the first sound would have ended by itself. The second play has no
  // callback and adds nothing.
  runTo(1100);
  EXPECT_EQ(seen.size(), 1u) << "the stopped sound never reports a natural end";
}

TEST_F(AudioChannels, ATrackStartedFromAnEndNotificationBeginsAtThatEnd) {
  // A music cycle: each track starts when the one before it ends, with no drift from frames.
  const std::vector<SoundHandle> tracks{tone(1010, "t1"), tone(745, "t2"), tone(333, "t3")};
  std::size_t next = 0;
  // A named function, so that the end callback can call it again. It goes on only after a
  // completed end; a stop breaks the cycle.
  std::function<void()> playNext = [&] {
    const auto& track = tracks[next++ % tracks.size()];
    audio_.play(track, 4, 0, owner_, [&](auto& e) {
      if (e.completed) playNext();
    });
  };
  playNext();
  runTo(5000);
  const auto& plays = audio_.plays();
  ASSERT_GE(plays.size(), 4u);
  // Running sums of the lengths: 1010, + 745, + 333, then + 1010 again. Starting at the update
  // instead would add up to a frame per track; the tolerance only covers lengths cut to whole
  // samples.
  const std::vector<double> starts{0, 1010, 1755, 2088, 3098};
  for (std::size_t i = 0; i < starts.size() && i < plays.size(); ++i) {
    EXPECT_NEAR(plays[i].timeMs, starts[i], 0.05) << "play " << i;
    EXPECT_EQ(plays[i].channel, 4);
    EXPECT_EQ(plays[i].sound, tracks[i % 3]->name());
  }
}

TEST(AudioGuard, ASoundOfNoLengthReplayedFromItsOwnEndDoesNotHangTheFrame) {
  std::vector<std::string> log;
  Audio audio(makeSilentAudioBackend(), [&](std::string_view line) { log.emplace_back(line); });
  const auto empty = Sound::fromPcm({}, "empty");
  Owner owner;
  // Each end starts a sound that is over at once, so without a limit a single update would go
  // round forever. The limit leaves the channel free and logs the sound and channel once.
  std::function<void(const AudioEndEvent&)> again = [&](const AudioEndEvent&) { audio.play(empty, 7, 0, owner, again); };
  audio.play(empty, 7, 0, owner, again);
  audio.update(1000.0 / 30);
  EXPECT_FALSE(audio.isActive(7));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("\"empty\" on channel 7"), std::string::npos) << log[0];
}

// Channel 0 stands for all channels in pause, resume and stop, while as the result of play it
// means refused.
TEST_F(AudioChannels, StopAndPauseOnChannelZeroTouchEveryChannel) {
  const auto sound = tone(1000, "a");
  audio_.play(sound, 1);
  audio_.play(sound, 5);
  audio_.pause(0);
  EXPECT_TRUE(audio_.isPaused(1));
  EXPECT_TRUE(audio_.isPaused(5));
  audio_.resume(0);
  EXPECT_TRUE(audio_.isPlaying(1));
  audio_.stop(0);
  EXPECT_FALSE(audio_.isActive(1));
  EXPECT_FALSE(audio_.isActive(5));
}

}  // namespace
}  // namespace engine
