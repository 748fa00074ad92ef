/*
 * Pins down the text format of scores: how note names become numbers, what a well-formed score
 * turns into, and which line and message a bad one is refused with. The scores are written inline
 * and go straight to parseScore, so no audio is rendered. Accepted scores are checked through the
 * fields of the returned Score, refused ones through the ScoreError they throw.
 */
#include "score.h"

#include <gtest/gtest.h>

namespace synth {
namespace {

TEST(NoteNumber, NamesToMidiNumbers) {
  // Octaves are twelve apart with C4 at 60, so F#3 is 12 * (3 + 1) + 6 = 54. An accidental may
  // cross into the next octave: B#3 equals C4.
  const std::pair<const char*, double> cases[] = {
      {"C4", 60}, {"A4", 69}, {"F#3", 54}, {"Bb5", 82}, {"C-1", 0}, {"B#3", 60}, {"g2", 43}};
  for (const auto& [name, midi] : cases) EXPECT_EQ(noteNumber(name), midi) << name;
  for (const char* bad : {"H4", "C", "C10", "Cx4", "4C"}) EXPECT_THROW(noteNumber(bad), std::invalid_argument) << bad;
}

const char* const kMinimal = R"(
instrument i
  osc sine
end
pattern p i
  C4:1
end
at 0 p
)";

TEST(ParseScore, ReadsSettingsInstrumentsPatternsAndPlacements) {
  const Score s = parseScore(R"(
tempo 90   # a comment after a value
channels 2
loop 8
instrument lead
  osc saw gain 0.5 detune 7
  fm ratio 3.5 index 2 decay 0.4
  env 0.01 0.2 0.5 0.3
  filter lowpass 1200 q 0.9 to 400 time 0.5
  pan -0.25
end
# sharps are not comments
pattern tune lead
  F#4:0.5@0.7 r:0.5 C4+E4+G4:2
end
at 4 tune x2 -12
)");
  EXPECT_EQ(s.tempo, 90);
  EXPECT_EQ(s.channels, 2);
  EXPECT_EQ(s.loopBeats, 8);
  const Instrument* lead = s.instrument("lead");
  ASSERT_NE(lead, nullptr);
  ASSERT_EQ(lead->generators.size(), 2u);
  EXPECT_EQ(lead->generators[0].wave, Wave::Saw);
  EXPECT_EQ(lead->generators[0].detune, 7);
  EXPECT_EQ(lead->generators[1].wave, Wave::Fm);
  EXPECT_EQ(lead->generators[1].ratio, 3.5);
  EXPECT_EQ(lead->filter, FilterType::Lowpass);
  EXPECT_EQ(lead->cutoffTo, 400);
  EXPECT_EQ(lead->sustain, 0.5);
  EXPECT_EQ(lead->pan, -0.25);
  const Pattern& tune = s.patterns.at("tune");
  ASSERT_EQ(tune.notes.size(), 3u);
  EXPECT_EQ(tune.notes[0].pitches, std::vector<double>{66});
  EXPECT_EQ(tune.notes[0].velocity, 0.7);
  // A rest is kept as a note without pitches, so its length still counts: 0.5 + 0.5 + 2 makes the
  // 3 beats below.
  EXPECT_TRUE(tune.notes[1].pitches.empty());
  EXPECT_EQ(tune.notes[2].pitches, (std::vector<double>{60, 64, 67}));
  EXPECT_EQ(tune.beats(), 3);
  // The `x2` stays a repeat count on one placement; it does not add a second entry.
  ASSERT_EQ(s.placements.size(), 1u);
  EXPECT_EQ(s.placements[0].beat, 4);
  EXPECT_EQ(s.placements[0].times, 2);
  EXPECT_EQ(s.placements[0].transpose, -12);
}

TEST(ParseScore, BadScoresNameTheLineAndTheProblem) {
  struct Case {
    const char* text;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"tempo fast\n", 1, "expected a number"},
      {"tempo 0\n", 1, "tempo must be positive"},
      {"volume 3\n", 1, "unknown setting 'volume'"},
      {"instrument i\n  osc kazoo\nend\n", 2, "unknown wave 'kazoo'"},
      {"instrument i\n  osc sine gain\nend\n", 2, "'gain' has no value"},
      {"instrument i\n  osc sine\n  env 0.1 0.2\nend\n", 3, "'env' takes 4 values"},
      {"instrument i\n  osc sine\nend\npattern p j\n", 4, "unknown instrument 'j'"},
      {"instrument i\n  osc sine\nend\npattern p i\n  C4\nend\n", 5, "has no ':length'"},
      {"instrument i\n  osc sine\nend\npattern p i\n  H4:1\nend\n", 5, "bad note 'H4'"},
      {"instrument i\n  osc sine\nend\npattern p i\n  C4:0\nend\n", 5, "has no length"},
      {"instrument i\n  osc sine\nend\nat 0 q\n", 4, "unknown pattern 'q'"},
      {"instrument i\n  osc sine\nend\npattern p i\n  C4:1\nend\nat 0 p x0\n", 7, "at least 1"},
      {"instrument i\n  osc sine\n", 2, "not closed"},
      {"end\n", 1, "'end' outside a block"},
      {"instrument i\nend\npattern p i\n  C4:1\nend\nat 0 p\n", 6, "makes no sound"},
      {"instrument i\n  osc sine\nend\n", 3, "nothing is played"},
  };
  for (const Case& c : cases) {
    try {
      parseScore(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ScoreError& e) {
      // `says` is only a part of the message, so the wording around it may change freely.
      EXPECT_EQ(e.line, c.line) << c.text;
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(ParseScore, MinimalScoreIsAccepted) { EXPECT_NO_THROW(parseScore(kMinimal)); }

}  // namespace
}  // namespace synth
