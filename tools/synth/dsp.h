#pragma once
// Building blocks of the synthesizer: each processes one sample at a time and
// keeps only its own state, so a voice owns its own copies.

#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr double kPi = 3.14159265358979323846;

/// Small deterministic noise source (xorshift), so every build renders the same bytes.
class Noise {
 public:
  /// Seeds the sequence; equal seeds give equal sequences.
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  /// Next white-noise sample in [-1, 1).
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

/// Band-limited step correction for a phase in [0, 1) advancing by `dt` a sample.
double polyBlep(double phase, double dt);

/// Attack/decay/sustain/release level with smooth curves that never step.
class Envelope {
 public:
  /// Times in seconds; sustain is a level 0..1.
  Envelope(double attack, double decay, double sustain, double release);
  /// Level at `t` seconds after note-on for a key released at `held` seconds.
  double level(double t, double held) const;
  /// Seconds after release until silence.
  double release() const { return release_; }

 private:
  double holding(double t) const;
  double attack_, decay_, sustain_, release_;
};

/// Zero-delay-feedback state-variable filter; stable at any cutoff.
class Svf {
 public:
  enum class Mode { Lowpass, Highpass, Bandpass };
  /// A filter of `mode`; call setCutoff before use.
  explicit Svf(Mode mode) : mode_(mode) {}
  /// Sets cutoff (Hz, clamped below Nyquist) and resonance Q at `sampleRate`.
  void set(double cutoff, double q, double sampleRate);
  /// Filters one sample.
  double process(double x);

 private:
  Mode mode_;
  double a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1.4;
  double ic1_ = 0, ic2_ = 0;
};

/// Second-order filter section with coefficients after R. Bristow-Johnson's cookbook.
class Biquad {
 public:
  /// Highpass at `cutoff` Hz with resonance `q`.
  static Biquad highpass(double cutoff, double q, double sampleRate);
  /// High shelf above `cutoff` Hz boosting by `gainDb`.
  static Biquad highShelf(double cutoff, double gainDb, double sampleRate);
  /// Filters one sample.
  double process(double x) {
    double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

/// Plucked string by the Karplus-Strong loop, tuned with an allpass for the fraction.
class Pluck {
 public:
  /// A string at `frequency`; `loopGain` < 1 sets how long it rings, `bright` 0..1 its excitation.
  Pluck(double frequency, double sampleRate, double loopGain, double bright, Noise& noise);
  /// Next output sample.
  double next();

 private:
  std::vector<double> line_;
  size_t pos_ = 0;
  double loopGain_, apCoeff_, apIn_ = 0, apOut_ = 0, last_ = 0;
};

/// Stereo room reverb: parallel damped combs into serial allpasses per side.
class Reverb {
 public:
  /// `room` 0..1 sets the decay, `damp` 0..1 the loss of highs.
  Reverb(double room, double damp, double sampleRate);
  /// Adds the wet response to mono input `x` into `left`, `right`.
  void process(double x, double& left, double& right);

 private:
  struct Comb {
    std::vector<double> buf;
    size_t pos = 0;
    double store = 0;
  };
  struct Allpass {
    std::vector<double> buf;
    size_t pos = 0;
  };
  double comb(Comb& c, double x);
  double allpass(Allpass& a, double x);
  std::vector<Comb> combs_[2];
  std::vector<Allpass> allpasses_[2];
  double feedback_, damp_;
};

/// Ping-pong echo: each repeat crosses to the other side.
class Echo {
 public:
  /// Delay in seconds and feedback 0..1.
  Echo(double seconds, double feedback, double sampleRate);
  /// Adds the echoes of mono input `x` into `left`, `right`.
  void process(double x, double& left, double& right);

 private:
  std::vector<double> l_, r_;
  size_t pos_ = 0;
  double feedback_;
};

}  // namespace synth
