/*
 * Turns a score into finished audio. Placements are expanded into single note events, each event
 * is synthesized into its instrument's bus, and the buses are mixed with pan, reverb and echo. The
 * result is then trimmed if it does not loop, scaled to the target loudness and limited to the
 * peak. Loops treat the buffer as one circular period throughout, so note tails, effects and
 * limiter ramps carry across the seam. Noise seeds depend only on event order, so the same score
 * gives the same noise.
 */
#include "render.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "dsp.h"

namespace synth {
namespace {

// The instrument pointer borrows from the score's own list, and render() subtracts the list's
// start from it to find the bus. It must therefore never point to a copy.
struct Event {
  const Instrument* instrument;
  double start;  // seconds
  double held;   // seconds the key is down
  double pitch;  // MIDI number
  double velocity;
  std::uint32_t seed;
};

// Note 69 gives 440 Hz, and 12 semitones more, note 81, gives 880 Hz.
double frequencyOf(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

std::vector<Event> events(const Score& score) {
  std::vector<Event> out;
  const double spb = score.beatSeconds();
  // Counts on across all events. The odd multiplier below maps different counts to different
  // 32-bit seeds, so the voices do not share one noise sequence.
  std::uint32_t seed = 1;
  for (const Placement& p : score.placements) {
    const Pattern& pattern = score.patterns.at(p.pattern);
    const Instrument* ins = score.instrument(pattern.instrument);
    const double length = pattern.beats();
    for (int copy = 0; copy < p.times; ++copy) {
      // With a length of 4, a placement at beat 8 played three times starts at beats 8, 12 and 16.
      double beat = p.beat + copy * length;
      for (const Note& n : pattern.notes) {
        // All pitches of a note start together as a chord. A note with no pitches adds no event
        // but still moves the beat on, which makes it a rest.
        for (double pitch : n.pitches)
          out.push_back(Event{ins, beat * spb, n.beats * spb * ins->gate, pitch + p.transpose,
                              n.velocity, seed++ * 2654435761u});
        // The full length is added even though gate scales the held time, so a short gate leaves a
        // gap without moving the next note.
        beat += n.beats;
      }
    }
  }
  return out;
}

Svf::Mode svfMode(FilterType t) {
  switch (t) {
    case FilterType::Highpass: return Svf::Mode::Highpass;
    case FilterType::Bandpass: return Svf::Mode::Bandpass;
    default: return Svf::Mode::Lowpass;
  }
}

// Renders one note into `bus`, wrapping around when `loop` (the bus is then one period).
void renderVoice(const Event& e, int rate, bool loop, std::vector<float>& bus) {
  const Instrument& ins = *e.instrument;
  const Envelope env(ins.attack, ins.decay, ins.sustain, ins.release);
  const double base = frequencyOf(e.pitch);
  const double dtime = 1.0 / rate;
  // Uses the envelope's release, which has a minimum, rather than the instrument's. Held 0.5 s
  // plus release 0.25 s at 44,100 Hz gives 33,076 samples.
  const size_t count = static_cast<size_t>((e.held + env.release()) * rate) + 1;
  const size_t start = static_cast<size_t>(std::llround(e.start * rate));
  const size_t size = bus.size();
  if (size == 0) return;

  // One sequence feeds the plucks, the start phases and the noise wave in turn, so reordering
  // generators or draws changes the sound.
  Noise noise(e.seed);
  std::vector<double> phase(ins.generators.size(), 0.0), modPhase(ins.generators.size(), 0.0);
  std::vector<std::unique_ptr<Pluck>> plucks(ins.generators.size());
  std::vector<double> octaveFactor(ins.generators.size());
  for (size_t g = 0; g < ins.generators.size(); ++g) {
    const Generator& gen = ins.generators[g];
    octaveFactor[g] = std::pow(2.0, gen.octave + gen.detune / 1200.0);
    if (gen.wave == Wave::Pluck)
      plucks[g] = std::make_unique<Pluck>(base * octaveFactor[g], rate, gen.decay, gen.bright, noise);
    // Start oscillators at a random phase, so stacked voices don't all peak together.
    else if (gen.wave != Wave::Sine && gen.wave != Wave::Fm)
      phase[g] = 0.5 + 0.5 * noise.next();
  }
  std::unique_ptr<Svf> filter;
  if (ins.filter != FilterType::None) filter = std::make_unique<Svf>(svfMode(ins.filter));
  // Scales the tanh() curve so that an input of 1 still comes out as 1 at any drive.
  const double driveNorm = ins.drive > 0 ? 1.0 / std::tanh(1.0 + ins.drive) : 1.0;

  for (size_t i = 0; i < count; ++i) {
    const double t = i * dtime;
    // Pitch offsets add up in semitones. The sweep starts at its full offset and glides to none,
    // while the bend starts at none and stays at its full offset once reached.
    double semis = 0;
    if (ins.sweepTime > 0 && t < ins.sweepTime) semis += ins.sweep * (1.0 - t / ins.sweepTime);
    if (ins.bendTime > 0) semis += ins.bend * std::min(t / ins.bendTime, 1.0);
    if (ins.vibratoCents > 0)
      semis += ins.vibratoCents / 100.0 * std::sin(2 * kPi * ins.vibratoRate * t) * std::min(t / 0.25, 1.0);
    const double f = semis == 0 ? base : base * std::exp2(semis / 12.0);

    double x = 0;
    for (size_t g = 0; g < ins.generators.size(); ++g) {
      const Generator& gen = ins.generators[g];
      // The cap keeps the pitch below half the sample rate and lets a single subtraction wrap the
      // phase.
      const double dt = std::min(f * octaveFactor[g] * dtime, 0.49);
      double& ph = phase[g];
      double s = 0;
      switch (gen.wave) {
        case Wave::Sine: s = std::sin(2 * kPi * ph); break;
        case Wave::Saw: s = 2 * ph - 1 - polyBlep(ph, dt); break;
        case Wave::Square:
        case Wave::Pulse: {
          const double w = gen.wave == Wave::Square ? 0.5 : std::clamp(gen.width, 0.05, 0.95);
          // Moves the falling edge to phase 0, where polyBlep can smooth it: with w = 0.25, a
          // phase of 0.25 becomes 1.0 and wraps to 0.
          double shifted = ph + 1.0 - w;
          if (shifted >= 1.0) shifted -= 1.0;
          s = (ph < w ? 1.0 : -1.0) + polyBlep(ph, dt) - polyBlep(shifted, dt);
          break;
        }
        case Wave::Triangle: s = 1.0 - 4.0 * std::fabs(ph - 0.5); break;
        case Wave::Noise: s = noise.next(); break;
        case Wave::Fm: {
          const double index = gen.decay > 0 ? gen.index * std::exp(-t / gen.decay) : gen.index;
          s = std::sin(2 * kPi * ph + index * std::sin(2 * kPi * modPhase[g]));
          modPhase[g] += dt * gen.ratio;
          // The ratio can push the modulator more than one cycle per sample, so the wrap uses
          // floor() instead of one subtraction.
          modPhase[g] -= std::floor(modPhase[g]);
          break;
        }
        case Wave::Pluck: s = plucks[g]->next(); break;
      }
      ph += dt;
      if (ph >= 1.0) ph -= 1.0;
      x += s * gen.gain;
    }

    if (filter) {
      // Coefficients change slowly; refreshing them every 16 samples keeps tan() off the hot path.
      if ((i & 15) == 0) {
        // The cutoff moves by equal ratios, not equal steps: from 400 to 1600 Hz it is at 800 Hz
        // halfway.
        double cutoff = ins.cutoff;
        if (ins.cutoffTo > 0 && ins.cutoffTime > 0)
          cutoff *= std::pow(ins.cutoffTo / ins.cutoff, std::min(t / ins.cutoffTime, 1.0));
        filter->set(cutoff, ins.q, rate);
      }
      x = filter->process(x);
    }
    if (ins.tremoloDepth > 0)
      x *= 1.0 - ins.tremoloDepth * 0.5 * (1.0 - std::cos(2 * kPi * ins.tremoloRate * t));
    if (ins.drive > 0) x = std::tanh(x * (1.0 + ins.drive)) * driveNorm;
    // The envelope comes after the drive, so the amount of distortion does not change as the note
    // fades.
    x *= env.level(t, e.held) * e.velocity;

    // In a loop of 1000 samples, sample 150 of a note starting at 900 lands at 50. Adding to the
    // bus lets a long note overlap itself.
    size_t at = start + i;
    if (loop) at %= size;
    else if (at >= size) break;
    bus[at] += static_cast<float>(x);
  }
}

// Two-pass peak limiter: the gain ramps down ahead of each peak and recovers slowly after it.
double limit(Audio& audio, double ceiling, bool circular) {
  const size_t n = audio.frames();
  if (n == 0) return 0;
  // One gain curve serves all channels, so limiting a peak on one side does not shift the stereo
  // image.
  std::vector<double> gain(n, 1.0);
  for (const auto& ch : audio.channels)
    for (size_t i = 0; i < n; ++i) {
      double a = std::fabs(ch[i]);
      if (a > ceiling) gain[i] = std::min(gain[i], ceiling / a);
    }
  // These are the largest gain changes per sample: a full swing would take 3 ms down and 120 ms
  // back up.
  const double attackStep = 1.0 / (0.003 * audio.sampleRate);
  const double releaseStep = 1.0 / (0.120 * audio.sampleRate);
  // A loop's samples wrap, so two rounds let ramps cross the seam.
  const size_t steps = circular ? 2 * n : n - 1;
  // Walking backwards holds each gain to at most one attack step above its successor, which starts
  // the ramp before the peak. The forward walk below does the same for the recovery.
  for (size_t k = steps; k-- > 0;) {
    const size_t i = k % n;
    gain[i] = std::min(gain[i], gain[(i + 1) % n] + attackStep);
  }
  for (size_t k = 1; k <= steps; ++k) {
    const size_t i = k % n;
    // Adding n first keeps the unsigned index from going below zero.
    gain[i] = std::min(gain[i], gain[(i + n - 1) % n] + releaseStep);
  }
  double deepest = 1.0;
  for (auto& ch : audio.channels)
    for (size_t i = 0; i < n; ++i) {
      ch[i] = static_cast<float>(std::clamp(ch[i] * gain[i], -ceiling, ceiling));
      deepest = std::min(deepest, gain[i]);
    }
  // Reports the deepest cut in decibels: 0 when nothing was limited, about -6 for a gain of 0.5.
  return 20 * std::log10(deepest);
}

}  // namespace

double gatedLoudness(const Audio& audio) {
  const size_t block = std::max<size_t>(1, audio.sampleRate / 10);
  const size_t blocks = (audio.frames() + block - 1) / block;
  std::vector<double> powers(blocks, 0.0);
  for (const auto& ch : audio.channels) {
    // Weighting close to the one loudness meters use, so bass-heavy music and bright effects
    // that measure the same also sound about as loud.
    Biquad lowCut = Biquad::highpass(60, 0.5, audio.sampleRate);
    Biquad presence = Biquad::highShelf(1500, 4, audio.sampleRate);
    for (size_t i = 0; i < ch.size(); ++i) {
      const double w = presence.process(lowCut.process(ch[i]));
      powers[i / block] += w * w;
    }
  }
  for (size_t b = 0; b < blocks; ++b) {
    // The last block may be short, so it is averaged over its own length. At 44,100 Hz, 10,000
    // frames make blocks of 4410, 4410 and 1180.
    const size_t length = std::min(audio.frames(), (b + 1) * block) - b * block;
    powers[b] /= double(length) * audio.channels.size();
  }
  if (powers.empty()) return -200;
  const double loudest = *std::max_element(powers.begin(), powers.end());
  double sum = 0;
  size_t counted = 0;
  // Only blocks within 20 dB of the loudest count, so pauses and long tails do not pull the result
  // down.
  for (double p : powers)
    if (p >= loudest * 0.01) sum += p, ++counted;
  return sum > 0 ? 10 * std::log10(sum / counted) : -200;
}

double peakLevel(const Audio& audio) {
  double peak = 0;
  for (const auto& ch : audio.channels)
    for (float s : ch) peak = std::max(peak, double(std::fabs(s)));
  return peak;
}

Audio render(const Score& score, RenderReport* report) {
  const int rate = score.sampleRate;
  const bool loop = score.loopBeats > 0;
  const std::vector<Event> all = events(score);

  size_t frames;
  if (loop) {
    frames = static_cast<size_t>(std::llround(score.loopBeats * score.beatSeconds() * rate));
  } else {
    double end = 0;
    for (const Event& e : all) end = std::max(end, e.start + e.held + e.instrument->release);
    frames = static_cast<size_t>((end + score.tail) * rate) + 1;
  }

  // Each instrument's notes go to its own bus, so its pan and sends apply once.
  std::vector<std::vector<float>> buses(score.instruments.size(), std::vector<float>(frames, 0.0f));
  for (const Event& e : all) {
    size_t index = static_cast<size_t>(e.instrument - score.instruments.data());
    renderVoice(e, rate, loop, buses[index]);
  }

  Audio out;
  out.sampleRate = rate;
  std::vector<float> left(frames, 0.0f), right(frames, 0.0f), reverbIn(frames, 0.0f), delayIn(frames, 0.0f);
  bool anyReverb = false, anyDelay = false;
  for (size_t k = 0; k < buses.size(); ++k) {
    const Instrument& ins = score.instruments[k];
    // Pan -1 to 1 becomes an angle from 0 to 90 degrees. The centre gives both sides a factor of
    // 1, and hard left gives about 1.41 and 0, which keeps the total power equal.
    const double angle = (std::clamp(ins.pan, -1.0, 1.0) + 1.0) * kPi / 4;
    const double gl = ins.gain * std::cos(angle) * std::sqrt(2.0);
    const double gr = ins.gain * std::sin(angle) * std::sqrt(2.0);
    anyReverb |= ins.reverbSend > 0;
    anyDelay |= ins.delaySend > 0;
    for (size_t i = 0; i < frames; ++i) {
      const float s = buses[k][i];
      left[i] += static_cast<float>(s * gl);
      right[i] += static_cast<float>(s * gr);
      // The sends follow the instrument's gain but not its pan, because both effects take mono
      // input.
      reverbIn[i] += static_cast<float>(s * ins.gain * ins.reverbSend);
      delayIn[i] += static_cast<float>(s * ins.gain * ins.delaySend);
    }
  }
  buses.clear();

  // A loop runs its effects over one period to warm them up and keeps the second, so the
  // tails that ring past the end are heard at the start.
  const int passes = loop ? 2 : 1;
  if (anyReverb) {
    Reverb reverb(score.reverbRoom, score.reverbDamp, rate);
    for (int pass = 0; pass < passes; ++pass)
      for (size_t i = 0; i < frames; ++i) {
        double l = 0, r = 0;
        reverb.process(reverbIn[i], l, r);
        if (pass == passes - 1) left[i] += static_cast<float>(l), right[i] += static_cast<float>(r);
      }
  }
  if (anyDelay) {
    Echo echo(score.delayBeats * score.beatSeconds(), score.delayFeedback, rate);
    for (int pass = 0; pass < passes; ++pass)
      for (size_t i = 0; i < frames; ++i) {
        double l = 0, r = 0;
        echo.process(delayIn[i], l, r);
        if (pass == passes - 1) left[i] += static_cast<float>(l), right[i] += static_cast<float>(r);
      }
  }

  if (score.channels == 2) {
    out.channels = {std::move(left), std::move(right)};
  } else {
    for (size_t i = 0; i < frames; ++i) left[i] = 0.5f * (left[i] + right[i]);
    out.channels = {std::move(left)};
  }

  if (!loop) {
    // Drop the silent end, then fade the last few milliseconds so the cut is inaudible.
    size_t last = 0;
    for (const auto& ch : out.channels)
      for (size_t i = ch.size(); i-- > 0;)
        if (std::fabs(ch[i]) > 5e-4f) {
          last = std::max(last, i);
          break;
        }
    const size_t fade = static_cast<size_t>(0.005 * rate);
    // At 44,100 Hz the fade is 220 samples, so a last audible sample at 10,000 keeps 10,221 frames
    // and the fade covers only what follows it.
    const size_t keep = std::min(frames, last + fade + 1);
    for (auto& ch : out.channels) {
      ch.resize(keep);
      for (size_t i = 0; i < fade && i < keep; ++i) ch[keep - 1 - i] *= static_cast<float>(i) / fade;
    }
  }

  const double measured = gatedLoudness(out);
  // Silence measures -200 and gets no gain, as reaching the target would need an enormous one. A
  // target of -16 against -22 measured gives 6 dB, a factor of about 2.
  const double gainDb = measured > -150 ? score.loudness - measured : 0;
  const double g = std::pow(10.0, gainDb / 20);
  for (auto& ch : out.channels)
    for (float& s : ch) s = static_cast<float>(s * g);
  // Limiting follows the loudness gain because that gain can lift peaks over the ceiling. It can
  // also lower the loudness, so the report measures again.
  const double limitDb = limit(out, std::pow(10.0, score.peak / 20), loop);
  if (report) *report = RenderReport{gatedLoudness(out), gainDb, limitDb};
  return out;
}

}  // namespace synth
