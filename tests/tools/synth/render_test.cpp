#include "render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "check.h"
#include "vorbis_io.h"

namespace synth {
namespace {

// One sustained note that starts a beat before the loop's end and rings on past it, into a
// reverb: every bit of it past the end must come back at the start. F4's cycles do not divide
// the loop, so a cut at the end would show as a step.
const char* const kSeamScore = R"(
tempo 120
channels 2
loop 8
loudness -20
reverb 0.9 0.2
instrument pad
  osc sine
  osc triangle gain 0.3 octave 1
  env 0.05 0.1 0.8 0.6
  reverb 0.5
end
pattern long pad
  F4:2
end
at 7 long
)";

TEST(Render, LoopIsExactlyItsLengthAndFlowsFromEndIntoStart) {
  const Audio a = render(parseScore(kSeamScore));
  EXPECT_EQ(a.frames(), 4u * 44100);  // 8 beats at 120 bpm
  ASSERT_EQ(a.channels.size(), 2u);
  const Seam seam = measureSeam(a);
  EXPECT_LT(seam.localRatio, 1.5);
  // The note sounds on over the seam, so the start is far from silent.
  double head = 0;
  for (size_t i = 0; i < 4410; ++i) head = std::max(head, double(std::fabs(a.channels[0][i])));
  EXPECT_GT(head, 0.05);
}

TEST(Render, OneShotEndsAfterItsLastReleaseWithoutAClick) {
  Score s = parseScore(R"(
tempo 60
tail 0.05
instrument blip
  osc square
  env 0.001 0.05 0.5 0.1
end
pattern p blip
  C5:0.2
end
at 0 p
)");
  const Audio a = render(s);
  const double seconds = double(a.frames()) / a.sampleRate;
  EXPECT_GT(seconds, 0.25);
  EXPECT_LT(seconds, 0.36);
  EXPECT_LT(std::fabs(a.channels[0].back()), 1e-3);
  EXPECT_LT(std::fabs(a.channels[0].front()), 0.05);
}

TEST(Render, NormalisesToTheLoudnessTargetUnderThePeakCeiling) {
  struct Case {
    double loudness, peak;
  };
  // The second asks for more than a clean sine can give under its ceiling: the limiter holds it.
  for (const Case c : {Case{-24, -1}, Case{-2, -3}}) {
    Score s = parseScore(R"(
tempo 60
instrument tone
  osc sine
  env 0.01 0.1 1 0.05
end
pattern p tone
  A4:1
end
at 0 p
)");
    s.loudness = c.loudness;
    s.peak = c.peak;
    RenderReport report;
    const Audio a = render(s, &report);
    EXPECT_LE(20 * std::log10(peakLevel(a)), c.peak + 1e-3) << c.loudness;
    if (c.loudness < c.peak - 3) {
      EXPECT_NEAR(gatedLoudness(a), c.loudness, 0.3);
      EXPECT_EQ(report.limitDb, 0);
    } else {
      EXPECT_LT(report.limitDb, -3);
    }
  }
}

TEST(Render, SameScoreGivesTheSameSamples) {
  Score s = parseScore(R"(
instrument n
  osc noise
  env 0.001 0.05 0 0.01
end
pattern p n
  C4:0.25 C4:0.25
end
at 0 p
)");
  EXPECT_EQ(render(s).channels, render(s).channels);
}

// Frequency of a note near `guess` Hz: the autocorrelation peak over the note's steady middle,
// searched between a fifth below and a fifth above, refined between samples.
double measuredFrequency(const std::vector<float>& x, int rate, double guess) {
  const size_t from = x.size() / 4, length = x.size() / 4;
  auto correlation = [&](size_t lag) {
    double sum = 0;
    for (size_t i = from; i < from + length; ++i) sum += double(x[i]) * x[i + lag];
    return sum;
  };
  const size_t lo = static_cast<size_t>(rate / (guess * 1.5)), hi = static_cast<size_t>(rate / (guess / 1.5));
  size_t best = lo;
  for (size_t lag = lo; lag <= hi; ++lag)
    if (correlation(lag) > correlation(best)) best = lag;
  const double l = correlation(best - 1), c = correlation(best), r = correlation(best + 1);
  const double shift = (l - r) / (2 * (l - 2 * c + r));
  return rate / (best + shift);
}

TEST(Render, PluckedStringsAreInTune) {
  // The string's loop is a whole number of samples plus an allpass for the fraction; without
  // the fraction a high note drifts by tens of cents.
  for (const char* note : {"A2", "E4", "A4", "C#6"}) {
    const double expected = 440.0 * std::pow(2.0, (noteNumber(note) - 69) / 12);
    const Score s = parseScore("tempo 60\ninstrument string\n  pluck decay 0.999 bright 0.3\n"
                               "  filter lowpass " + std::to_string(expected * 1.3) + " q 0.5\n"
                               "  env 0.001 0.1 1 0.05\nend\npattern p string\n  " +
                               note + ":1\nend\nat 0 p\n");
    const Audio a = render(s);
    const double cents = 1200 * std::log2(measuredFrequency(a.channels[0], a.sampleRate, expected) / expected);
    EXPECT_NEAR(cents, 0, 5) << note;
  }
}

TEST(Vorbis, RoundTripKeepsTheExactLengthAndLayout) {
  const Audio a = render(parseScore(kSeamScore));
  const auto path = std::filesystem::temp_directory_path() / ("synth_rt_" + std::to_string(::getpid()) + ".ogg");
  writeVorbis(a, 0.1, "seam", path.string());
  const Audio b = readVorbis(path.string());
  std::filesystem::remove(path);
  EXPECT_EQ(b.frames(), a.frames());
  EXPECT_EQ(b.channels.size(), a.channels.size());
  EXPECT_EQ(b.sampleRate, a.sampleRate);
  EXPECT_NEAR(gatedLoudness(b), gatedLoudness(a), 0.5);
}

TEST(Vorbis, CorruptOrMissingFileIsAnError) {
  const auto path = std::filesystem::temp_directory_path() / ("synth_bad_" + std::to_string(::getpid()) + ".ogg");
  { std::FILE* f = std::fopen(path.c_str(), "wb"); std::fputs("OggS but not really", f); std::fclose(f); }
  EXPECT_THROW(readVorbis(path.string()), std::runtime_error);
  std::filesystem::remove(path);
  EXPECT_THROW(readVorbis(path.string()), std::runtime_error);
}

}  // namespace
}  // namespace synth
