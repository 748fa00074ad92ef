/*
 * Implements the oscillator correction, envelope, filters, plucked string and stereo effects that
 * voices and the mix are built from. Constructors and setters turn musical values such as hertz,
 * seconds and decibels into coefficients and buffer sizes, so the per-sample methods do little
 * more than multiply and add. The filters and delay lines carry state from one call to the next,
 * so samples must be fed in order, once each.
 */
#include "dsp.h"

#include <algorithm>

namespace synth {

double polyBlep(double phase, double dt) {
  // Just after the wrap the correction climbs from -1 to 0, and just before it from 0 to 1.
  // Subtracted from a saw, it brings both sides of the drop to 0.
  if (phase < dt) {
    double t = phase / dt;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - dt) {
    double t = (phase - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// The minimum times keep the divisions by attack, decay and release away from zero and turn
// instant edges into short ramps.
Envelope::Envelope(double attack, double decay, double sustain, double release)
    : attack_(std::max(attack, 0.001)),
      decay_(std::max(decay, 0.001)),
      sustain_(std::clamp(sustain, 0.0, 1.0)),
      release_(std::max(release, 0.003)) {}

double Envelope::holding(double t) const {
  if (t < attack_) return t / attack_;
  t -= attack_;
  if (t < decay_) {
    double u = 1.0 - t / decay_;
    return sustain_ + (1.0 - sustain_) * u * u;
  }
  return sustain_;
}

// The release starts from the level reached at `held`, so a key let go during the attack does not
// jump. With attack 0.1 and held 0.05 it fades from 0.5, and is at 0.125 halfway through.
double Envelope::level(double t, double held) const {
  if (t < held) return holding(t);
  double r = t - held;
  if (r >= release_) return 0.0;
  double u = 1.0 - r / release_;
  return holding(held) * u * u;
}

void Svf::set(double cutoff, double q, double sampleRate) {
  // tan() grows without bound towards half the sample rate, so the cutoff stops at 0.45 of it.
  cutoff = std::clamp(cutoff, 10.0, sampleRate * 0.45);
  double g = std::tan(kPi * cutoff / sampleRate);
  k_ = 1.0 / std::max(q, 0.05);
  a1_ = 1.0 / (1.0 + g * (g + k_));
  a2_ = g * a1_;
  a3_ = g * a2_;
}

double Svf::process(double x) {
  double v3 = x - ic2_;
  double v1 = a1_ * ic1_ + a2_ * v3;
  double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2 * v1 - ic1_;
  ic2_ = 2 * v2 - ic2_;
  switch (mode_) {
    case Mode::Lowpass: return v2;
    case Mode::Bandpass: return v1;
    case Mode::Highpass: return x - k_ * v1 - v2;
  }
  return v2;
}

// Every coefficient is divided by a0 here, which is why process() has no such division.
Biquad Biquad::highpass(double cutoff, double q, double sampleRate) {
  const double w = 2 * kPi * cutoff / sampleRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  const double a0 = 1 + alpha;
  Biquad f;
  f.b0_ = (1 + c) / 2 / a0;
  f.b1_ = -(1 + c) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - alpha) / a0;
  return f;
}

Biquad Biquad::highShelf(double cutoff, double gainDb, double sampleRate) {
  const double a = std::pow(10.0, gainDb / 40), w = 2 * kPi * cutoff / sampleRate;
  const double c = std::cos(w), alpha = std::sin(w) / 2 * std::sqrt(2.0), root = 2 * std::sqrt(a) * alpha;
  const double a0 = (a + 1) - (a - 1) * c + root;
  Biquad f;
  f.b0_ = a * ((a + 1) + (a - 1) * c + root) / a0;
  f.b1_ = -2 * a * ((a - 1) + (a + 1) * c) / a0;
  f.b2_ = a * ((a + 1) + (a - 1) * c - root) / a0;
  f.a1_ = 2 * ((a - 1) - (a + 1) * c) / a0;
  f.a2_ = ((a + 1) - (a - 1) * c - root) / a0;
  return f;
}

Pluck::Pluck(double frequency, double sampleRate, double loopGain, double bright, Noise& noise)
    : loopGain_(loopGain) {
  // The averaging filter delays half a sample; the allpass supplies the rest of the fraction.
  double period = sampleRate / std::max(frequency, 20.0) - 0.5;
  // Taking 0.1 off before the floor avoids a fraction near zero, where the allpass coefficient
  // would approach 1. At 44,100 Hz a 441 Hz string has period 99.5, so 99 whole samples, fraction
  // 0.5 and coefficient 1/3.
  size_t whole = static_cast<size_t>(std::max(2.0, std::floor(period - 0.1)));
  double fraction = period - whole;
  apCoeff_ = (1.0 - fraction) / (1.0 + fraction);
  line_.resize(whole);
  double smooth = 0;
  bright = std::clamp(bright, 0.05, 1.0);
  for (double& s : line_) {
    smooth += bright * (noise.next() - smooth);
    s = smooth;
  }
  // Remove the excitation's offset so the string does not ring around a DC level.
  double mean = 0;
  for (double s : line_) mean += s;
  mean /= line_.size();
  for (double& s : line_) s -= mean;
}

double Pluck::next() {
  double out = line_[pos_];
  double avg = 0.5 * (out + last_);
  last_ = out;
  double ap = apCoeff_ * avg + apIn_ - apCoeff_ * apOut_;
  apIn_ = avg;
  apOut_ = ap;
  // This overwrites the sample just read, so the filtered value comes out again one trip round the
  // line later.
  line_[pos_] = loopGain_ * ap;
  pos_ = pos_ + 1 == line_.size() ? 0 : pos_ + 1;
  return out;
}

Reverb::Reverb(double room, double damp, double sampleRate)
    : feedback_(0.7 + 0.28 * std::clamp(room, 0.0, 1.0)), damp_(std::clamp(damp, 0.0, 1.0) * 0.4) {
  // Mutually prime lengths (in samples at 44.1 kHz) keep the echoes from lining up.
  static const int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const int kAllpasses[] = {556, 441, 341, 225};
  const double scale = sampleRate / 44100.0;
  for (int side = 0; side < 2; ++side) {
    // The right side's delays are 23 samples longer at 44.1 kHz, so the two sides differ even for
    // mono input.
    const int spread = side * 23;
    for (int n : kCombs) combs_[side].push_back(Comb{std::vector<double>(static_cast<size_t>((n + spread) * scale), 0.0)});
    for (int n : kAllpasses)
      allpasses_[side].push_back(Allpass{std::vector<double>(static_cast<size_t>((n + spread) * scale), 0.0)});
  }
}

double Reverb::comb(Comb& c, double x) {
  double out = c.buf[c.pos];
  // A lowpass inside the feedback path makes highs die away faster than lows on each trip.
  c.store = out * (1.0 - damp_) + c.store * damp_;
  c.buf[c.pos] = x + c.store * feedback_;
  if (++c.pos == c.buf.size()) c.pos = 0;
  return out;
}

double Reverb::allpass(Allpass& a, double x) {
  double delayed = a.buf[a.pos];
  a.buf[a.pos] = x + delayed * 0.5;
  if (++a.pos == a.buf.size()) a.pos = 0;
  return delayed - x;
}

void Reverb::process(double x, double& left, double& right) {
  double in = x * 0.015;
  double out[2];
  for (int side = 0; side < 2; ++side) {
    double sum = 0;
    for (Comb& c : combs_[side]) sum += comb(c, in);
    for (Allpass& a : allpasses_[side]) sum = allpass(a, sum);
    out[side] = sum;
  }
  left += out[0];
  right += out[1];
}

Echo::Echo(double seconds, double feedback, double sampleRate)
    : l_(std::max<size_t>(1, static_cast<size_t>(seconds * sampleRate)), 0.0),
      r_(l_.size(), 0.0),
      feedback_(std::clamp(feedback, 0.0, 0.95)) {}

void Echo::process(double x, double& left, double& right) {
  // Both sides are read before either is written. Input enters on the left only, so with feedback
  // 0.5 an impulse returns as 1 left, 0.5 right, then 0.25 left.
  double dl = l_[pos_], dr = r_[pos_];
  l_[pos_] = x + dr * feedback_;
  r_[pos_] = dl * feedback_;
  if (++pos_ == l_.size()) pos_ = 0;
  left += dl;
  right += dr;
}

}  // namespace synth
