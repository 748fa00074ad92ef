#include "game/scripts/fxsounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/audio/audio.h"
#include "game/scripts/data/database.h"
#include "vorbis_io.h"

namespace quobs {
namespace {

namespace fs = std::filesystem;

// Every file gets its own length, so the virtual times in the play log say which pass ended.
const std::map<std::string, int> kLengthsMs = {
    {"buttonfx", 300}, {"error", 300}, {"explosion", 300}, {"combo", 300},
    {"explosion_bomba", 800}, {"desactivar_bomba", 400}, {"activar_mixed", 300},
    {"activar_magia", 300}, {"desactivar_magia", 300}, {"tranformarHat", 300},
    {"convertirhat", 300}, {"aparecehuevo", 300}, {"obtienemagia", 300},
    {"comprar_magias_store2", 300}, {"record", 300}, {"logro_record", 300},
    {"bg_huevos_cajas", 500}, {"gameplay1", 1000}, {"gameplay", 1100}, {"gameplay2", 1200},
    {"gameplayguitar", 1300}, {"gameplay4", 1400}, {"gameplaybell", 1500},
};

void writeTone(const fs::path& path, int ms) {
  synth::Audio tone;
  tone.sampleRate = 44100;
  // Multiplying by 441 and dividing by 10 applies 44.1 samples per millisecond in whole numbers:
  // 300 ms gives 13230 frames.
  const size_t frames = static_cast<size_t>(ms) * 441 / 10;
  tone.channels.assign(1, std::vector<float>(frames));
  for (size_t i = 0; i < frames; ++i) tone.channels[0][i] = 0.2f * std::sin(i * 0.05f);
  synth::writeVorbis(tone, 0.0, path.stem().string(), path.string());
}

// One directory of fixture sounds for the whole suite; the files never change.
class SoundDir {
 public:
  // The process id in the name keeps test processes that run side by side out of each other's
  // directory.
  SoundDir() : root_(fs::temp_directory_path() / ("fxsounds_test_" + std::to_string(::getpid()))) {
    fs::create_directories(root_ / "sounds");
    for (const auto& [name, ms] : kLengthsMs) writeTone(root_ / "sounds" / (name + ".ogg"), ms);
  }
  ~SoundDir() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// The static object writes the sounds on the first call and removes them when the process ends, so
// the tests share one set and must not change it.
const fs::path& soundRoot() {
  static SoundDir dir;
  return dir.root();
}

GlobalRow settings(Number sound, Number fx) {
  GlobalRow row;
  row.sound = sound;
  row.fx = fx;
  return row;
}

class FxSoundsTest : public ::testing::Test {
 protected:
  void SetUp() override { sounds.load(); }

  void advance(double ms) {
    // Frames of a 30 fps game, as the main loop would drive it.
    for (double end = now + ms; now < end;) {
      // Steps are 33.3 ms, and the last is cut short to land on `end`: advance(100) from 0
      // finishes at exactly 100. `now` carries over, so calls add up.
      now = std::min(end, now + 1000.0 / 30);
      audio.update(now);
    }
  }
  // The accepted plays on `channel`, as (time, sound).
  std::vector<std::pair<double, std::string>> playsOn(int channel) const {
    std::vector<std::pair<double, std::string>> out;
    // Rounding to whole milliseconds lets the tests compare times for equality. A looping sound is
    // one accepted play, however many passes it makes.
    for (const auto& p : audio.plays())
      if (p.channel == channel) out.emplace_back(std::round(p.timeMs), p.sound);
    return out;
  }

  // Members are built in this order and destroyed in reverse: `sounds` is given `audio` and `row`,
  // and both loggers write to `logLines`, so these must come first.
  std::vector<std::string> logLines;
  engine::Audio audio{engine::makeSilentAudioBackend(), [this](std::string_view l) { logLines.emplace_back(l); }};
  GlobalRow row = settings(1, 1);
  FxSounds sounds{audio, row, soundRoot(), "Linux x86_64",
                  [this](std::string_view l) { logLines.emplace_back(l); }};
  double now = 0;
};

using Plays = std::vector<std::pair<double, std::string>>;

TEST_F(FxSoundsTest, LoadReservesTheFirstTenChannelsAndLoadsEverySound) {
  EXPECT_EQ(audio.reservedChannels(), 10);
  // The streamed message is evaluated only on failure, when there is a line for front() to return.
  EXPECT_TRUE(logLines.empty()) << logLines.front();
  // A sound played without a channel lands past the reservations.
  auto other = audio.loadSound((soundRoot() / "sounds/error.ogg").string(), "other");
  EXPECT_EQ(audio.play(other), 11);
}

TEST_F(FxSoundsTest, MusicCyclePlaysTrackOneTwiceThenTwoToSixWithoutEnd) {
  sounds.playMusic();
  EXPECT_EQ(sounds.musicTrack(), 1);
  advance(2 * 8500 + 100);
  // Track one lasts 1000 ms and plays twice as a single play, so the second starts at 2000. The
  // next ones last 1100, 1200, 1300, 1400 and 1500 ms, which gives the other start times and a
  // cycle of 8500 ms.
  const Plays cycle = {{0, "gameplay"},         {2000, "gameplaybigbang"}, {3100, "gameplay2"},
                       {4300, "gameplayguitar"}, {5600, "gameplay4"},      {7000, "gameplaybell"}};
  Plays expected = cycle;
  for (const auto& [t, name] : cycle) expected.emplace_back(t + 8500, name);
  // The clock stops at 17100, just past two cycles, so the third has begun with track one.
  expected.emplace_back(17000, "gameplay");
  EXPECT_EQ(playsOn(FxSounds::kMusicChannel), expected);
  EXPECT_EQ(sounds.musicTrack(), 1);
  // Each track fades in and out, so a change of track never clicks.
  for (const auto& play : audio.plays()) EXPECT_GT(play.edgeFadeMs, 0) << play.sound << " at " << play.timeMs;
}

TEST_F(FxSoundsTest, PlayMusicWhileTheCycleSoundsNeitherRestartsNorInterruptsIt) {
  sounds.playMusic();
  advance(1400);
  sounds.playMusic();
  EXPECT_EQ(playsOn(FxSounds::kMusicChannel).size(), 1u);
  // At 1400 ms the second pass of the 1000 ms track is 400 ms in; a restart would give 0.
  EXPECT_NEAR(audio.positionMs(FxSounds::kMusicChannel), 400, 1);
}

TEST_F(FxSoundsTest, MusicSwitchedOffAndOnResumesWhereItPaused) {
  sounds.playMusic();
  advance(2500);  // 500 ms into gameplaybigbang
  row.sound = 0;
  sounds.stopAll();
  advance(5000);
  EXPECT_TRUE(audio.isPaused(FxSounds::kMusicChannel));
  sounds.playMusic();  // still off: nothing
  EXPECT_TRUE(audio.isPaused(FxSounds::kMusicChannel));
  row.sound = 1;
  sounds.playMusic();
  EXPECT_TRUE(audio.isPlaying(FxSounds::kMusicChannel));
  EXPECT_EQ(sounds.musicTrack(), 2);
  EXPECT_NEAR(audio.positionMs(FxSounds::kMusicChannel), 500, 1);
  advance(700);
  // Resumed at 7500 with 600 of its 1100 ms left, the track ends at 8100. The time spent paused
  // does not count as played.
  EXPECT_EQ(playsOn(FxSounds::kMusicChannel).back(), (std::pair<double, std::string>{8100, "gameplay2"}));
}

TEST_F(FxSoundsTest, SoundOffAtStartKeepsSilenceUntilSwitchedOnThenStartsAtTrackOne) {
  row.sound = 0;
  sounds.playMusic();
  sounds.playGameHuevosBox();
  advance(3000);
  EXPECT_TRUE(audio.plays().empty());
  // Track 0 means that the cycle has not begun.
  EXPECT_EQ(sounds.musicTrack(), 0);
  row.sound = 1;
  sounds.playMusic();
  // The start time is the moment of the switch, so the refused request at 0 was not saved up.
  EXPECT_EQ(playsOn(FxSounds::kMusicChannel), (Plays{{3000, "gameplay"}}));
}

TEST_F(FxSoundsTest, GiftBoxPausesTheCycleLoopsItsTuneAndHandsBackWhereItWas) {
  sounds.playMusic();
  advance(300);
  sounds.playGameHuevosBox();
  EXPECT_TRUE(audio.isPaused(FxSounds::kMusicChannel));
  advance(2200);  // over four passes of the 500 ms box tune
  EXPECT_EQ(audio.soundOn(FxSounds::kBoxChannel), "huevosCaja");
  // The passes of the loop are not separate plays, so one entry shows that the tune was never
  // requested again.
  EXPECT_EQ(playsOn(FxSounds::kBoxChannel).size(), 1u);
  sounds.playMusic();  // the prize taken
  EXPECT_FALSE(audio.isActive(FxSounds::kBoxChannel));
  EXPECT_TRUE(audio.isPlaying(FxSounds::kMusicChannel));
  // The clock is at 2500 by now, but the cycle stood still at 300 while the box tune played.
  EXPECT_NEAR(audio.positionMs(FxSounds::kMusicChannel), 300, 1);
}

TEST_F(FxSoundsTest, StopAllSilencesTheBoxAndPausesTheCycleWhateverTheSettings) {
  sounds.playMusic();
  sounds.playGameHuevosBox();
  // Both settings are off before the call, so stopping must work without asking them.
  row.sound = 0;
  row.fx = 0;
  sounds.stopAll();
  EXPECT_FALSE(audio.isActive(FxSounds::kBoxChannel));
  EXPECT_TRUE(audio.isPaused(FxSounds::kMusicChannel));
}

// One effect: the FxSounds method to call, the channel and sound it must use, and whether a
// repeated request cuts the sound short or is dropped while the channel is busy.
struct EffectCase {
  const char* operation;
  void (FxSounds::*play)();
  int channel;
  const char* sound;
  bool cuts;
};

void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.operation; }

const EffectCase kEffects[] = {
    {"playButtonFX", &FxSounds::playButtonFX, 2, "buttonFX", true},
    {"playComprarMagias", &FxSounds::playComprarMagias, 2, "buttonFX", true},
    {"playComprarMagias2", &FxSounds::playComprarMagias2, 2, "comprarMagias2", true},
    {"playError", &FxSounds::playError, 2, "error", true},
    {"playExplosion", &FxSounds::playExplosion, 2, "explosion", true},
    {"playObtieneMagia", &FxSounds::playObtieneMagia, 2, "obtieneMagia", true},
    {"playExplosion2", &FxSounds::playExplosion2, 3, "explosion2", true},
    {"playRecord", &FxSounds::playRecord, 3, "record", true},
    {"playLogroRecord", &FxSounds::playLogroRecord, 3, "logroRecord", true},
    {"playConvertirHat", &FxSounds::playConvertirHat, 1, "convertirhat", true},
    {"playtranformarHat", &FxSounds::playtranformarHat, 1, "tranformarHat", true},
    {"playApareceHuevo", &FxSounds::playApareceHuevo, 1, "apareceHuevo", true},
    {"playActivarMagia", &FxSounds::playActivarMagia, 1, "activarMagia", true},
    {"playDesactivarMagia", &FxSounds::playDesactivarMagia, 1, "desactivarMagia", true},
    {"playActivarMixed", &FxSounds::playActivarMixed, 1, "activarMixed", false},
    {"playExplosionBomba", &FxSounds::playExplosionBomba, 6, "explosionBomba", false},
    {"playDesactivarBombas", &FxSounds::playDesactivarBombas, 7, "desactivarBombas", true},
};

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class EffectTest : public FxSoundsTest, public ::testing::WithParamInterface<EffectCase> {};

// A second request 100 ms into the first: a cutting effect starts again from its beginning; a
// refusing one is dropped and the first goes on. Once the channel is free, both play again.
TEST_P(EffectTest, SecondRequestWhileSoundingCutsOrIsDropped) {
  const EffectCase& c = GetParam();
  (sounds.*c.play)();
  // The shortest of these effects lasts 300 ms, so the first request is still sounding.
  advance(100);
  (sounds.*c.play)();
  EXPECT_EQ(audio.soundOn(c.channel), c.sound);
  Plays expected = {{0, c.sound}};
  // After a cut the log has a second play at 100 and the position is back at 0; after a dropped
  // request it has one play, now 100 ms in.
  if (c.cuts) {
    expected.emplace_back(100, c.sound);
    EXPECT_NEAR(audio.positionMs(c.channel), 0, 1);
  } else {
    EXPECT_NEAR(audio.positionMs(c.channel), 100, 1);
  }
  EXPECT_EQ(playsOn(c.channel), expected);
  // Outlasts the longest effect, which is 800 ms, so the channel is free again even for those that
  // refuse to cut.
  advance(1000);
  (sounds.*c.play)();
  EXPECT_EQ(playsOn(c.channel).size(), expected.size() + 1);
}

TEST_P(EffectTest, EffectsOffSilenceOnlyEffects) {
  const EffectCase& c = GetParam();
  row.fx = 0;
  (sounds.*c.play)();
  // Music has its own setting, so it must start although the effect before it was refused.
  sounds.playMusic();
  EXPECT_FALSE(audio.isActive(c.channel));
  EXPECT_TRUE(audio.isPlaying(FxSounds::kMusicChannel));
}

TEST_P(EffectTest, MusicOffLeavesEffectsAlone) {
  const EffectCase& c = GetParam();
  row.sound = 0;
  sounds.playMusic();
  (sounds.*c.play)();
  EXPECT_EQ(audio.soundOn(c.channel), c.sound);
  EXPECT_FALSE(audio.isActive(FxSounds::kMusicChannel));
}

// Switching effects off lets what sounds finish: a later request neither plays nor cuts it.
TEST_P(EffectTest, SwitchingEffectsOffDoesNotCutASoundingEffect) {
  const EffectCase& c = GetParam();
  (sounds.*c.play)();
  advance(100);
  row.fx = 0;
  (sounds.*c.play)();
  advance(50);
  EXPECT_EQ(audio.soundOn(c.channel), c.sound);
  // 100 ms and 50 ms without a break: the refused request did not move the position.
  EXPECT_NEAR(audio.positionMs(c.channel), 150, 1);
  EXPECT_EQ(playsOn(c.channel).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryEffect, EffectTest, ::testing::ValuesIn(kEffects),
                         [](const auto& info) { return std::string(info.param.operation); });

// Cutting works by channel, not by sound: the error replaces the button sound on the interface
// channel, while activarMixed is dropped because another effect holds the board channel.
TEST_F(FxSoundsTest, ChannelSharedByEffectsCutsAcrossThemButMixedWaitsForAnyOfThem) {
  sounds.playButtonFX();
  sounds.playError();
  EXPECT_EQ(audio.soundOn(FxSounds::kInterfaceChannel), "error");
  sounds.playActivarMagia();
  sounds.playActivarMixed();
  EXPECT_EQ(audio.soundOn(FxSounds::kBoardChannel), "activarMagia");
}

TEST_F(FxSoundsTest, OnlyAValueOfOneSwitchesASettingOn) {
  // Tries an empty Number, 0, 2 and -1. A plain test for non-zero would take 2 and -1 as on.
  for (Number value : {Number{}, Number{0}, Number{2}, Number{-1}}) {
    row.fx = value;
    row.sound = value;
    sounds.playButtonFX();
    sounds.playMusic();
  }
  EXPECT_TRUE(audio.plays().empty());
}

TEST(FxSoundsLoad, AppleModelFallsBackToOggWithOneLogLine) {
  std::vector<std::string> lines;
  auto log = [&lines](std::string_view l) { lines.emplace_back(l); };
  engine::Audio audio(engine::makeSilentAudioBackend(), log);
  GlobalRow row = settings(1, 1);
  FxSounds sounds(audio, row, soundRoot(), "iPhone10,3", log);
  sounds.load();
  // One line for the whole load, not one per sound. It is an ASSERT because lines[0] is read next.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(".m4a"), std::string::npos) << lines[0];
  sounds.playButtonFX();
  sounds.playMusic();
  EXPECT_EQ(audio.soundOn(FxSounds::kInterfaceChannel), "buttonFX");
  EXPECT_EQ(audio.soundOn(FxSounds::kMusicChannel), "gameplay");
}

// A copy of the fixture sounds without some files.
class PartialSoundDir {
 public:
  explicit PartialSoundDir(std::vector<std::string> left_out)
      : root_(fs::temp_directory_path() / ("fxsounds_partial_" + std::to_string(::getpid()))) {
    fs::create_directories(root_ / "sounds");
    for (const auto& entry : fs::directory_iterator(soundRoot() / "sounds"))
      if (std::find(left_out.begin(), left_out.end(), entry.path().stem().string()) == left_out.end())
        fs::copy(entry.path(), root_ / "sounds");
  }
  ~PartialSoundDir() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }
  // The left-out file `name` put in place, as a package fetched after the start does.
  void arrive(const std::string& name) const {
    fs::copy(soundRoot() / "sounds" / (name + ".ogg"), root_ / "sounds");
  }

 private:
  fs::path root_;
};

TEST(FxSoundsLoad, MissingFilesAreLoggedAndOnlyThoseSoundsStaySilent) {
  PartialSoundDir dir({"buttonfx", "gameplay2"});
  std::vector<std::string> lines;
  auto log = [&lines](std::string_view l) { lines.emplace_back(l); };
  engine::Audio audio(engine::makeSilentAudioBackend(), log);
  GlobalRow row = settings(1, 1);
  FxSounds sounds(audio, row, dir.root(), "Linux", log);
  sounds.load();
  auto mentions = [&lines](const char* name) {
    return std::any_of(lines.begin(), lines.end(), [name](const std::string& l) { return l.find(name) != std::string::npos; });
  };
  // The log must name the missing files themselves, not the sounds, whose names can differ:
  // "buttonfx.ogg" is the sound "buttonFX".
  EXPECT_TRUE(mentions("buttonfx.ogg"));
  EXPECT_TRUE(mentions("gameplay2.ogg"));
  sounds.playButtonFX();
  EXPECT_FALSE(audio.isActive(FxSounds::kInterfaceChannel));
  // Shares its channel with the missing button sound, so this shows that the channel still works.
  sounds.playError();
  EXPECT_EQ(audio.soundOn(FxSounds::kInterfaceChannel), "error");

  // The cycle steps over the missing third track: gameplaybigbang ends at 3100 ms.
  sounds.playMusic();
  // This audio object has not been updated before, so its clock starts at 0. Track one fills 2000
  // ms and the next 1100, and the loop stops at 3200, 100 ms into what follows.
  for (double t = 0; t <= 3200; t += 100) audio.update(t);
  EXPECT_EQ(audio.soundOn(FxSounds::kMusicChannel), "gameplayguitar");
  // The number is the place in the cycle, not a count of sounds played, so it goes from 2 to 4.
  EXPECT_EQ(sounds.musicTrack(), 4);
}

// In a browser the music comes after the first screen: a start of the music (the cycle or the gift
// box's tune) loads what has arrived since, and what is still missing stays silent as before.
TEST(FxSoundsLoad, MusicThatArrivesAfterLoadPlaysFromTheNextStart) {
  PartialSoundDir dir({"gameplay1", "gameplay", "gameplay2", "gameplayguitar", "gameplay4", "gameplaybell",
                       "bg_huevos_cajas"});
  engine::Audio audio(engine::makeSilentAudioBackend(), [](std::string_view) {});
  GlobalRow row = settings(1, 1);
  FxSounds sounds(audio, row, dir.root(), "Linux", [](std::string_view) {});
  sounds.load();
  sounds.playMusic();
  EXPECT_FALSE(audio.isActive(FxSounds::kMusicChannel));
  sounds.playGameHuevosBox();
  EXPECT_FALSE(audio.isActive(FxSounds::kBoxChannel));

  for (const char* name : {"gameplay1", "gameplay", "bg_huevos_cajas"}) dir.arrive(name);
  sounds.playGameHuevosBox();
  EXPECT_EQ(audio.soundOn(FxSounds::kBoxChannel), "huevosCaja");
  sounds.playMusic();
  EXPECT_EQ(audio.soundOn(FxSounds::kMusicChannel), "gameplay");
  EXPECT_EQ(sounds.musicTrack(), 1);
}

}  // namespace
}  // namespace quobs
