#pragma once
// A score: the text a sound is made from, parsed into plain data. The language
// is described in assets/sounds/README.md.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace synth {

/// A parse failure, carrying the line it happened on.
struct ScoreError : std::runtime_error {
  ScoreError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what), line(line) {}
  int line;
};

enum class Wave { Sine, Saw, Square, Triangle, Pulse, Noise, Fm, Pluck };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

/// One sound generator inside an instrument; generators of a voice are summed.
struct Generator {
  Wave wave = Wave::Sine;
  double gain = 1.0;
  double octave = 0.0;   // added octaves
  double detune = 0.0;   // cents
  double width = 0.5;    // pulse width
  double ratio = 1.0;    // FM modulator/carrier frequency ratio
  double index = 0.0;    // FM modulation index at note start
  double decay = 0.0;    // FM: index time constant (s), 0 = steady; pluck: loop gain
  double bright = 0.5;   // pluck: excitation brightness 0..1
};

/// A voice's timbre and shaping; every note of a pattern is played by one.
struct Instrument {
  std::string name;
  std::vector<Generator> generators;
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;  // s, s, level, s
  double gate = 1.0;  // share of a note's length the key is held
  FilterType filter = FilterType::None;
  double cutoff = 2000, q = 0.707, cutoffTo = 0, cutoffTime = 0;  // Hz, -, Hz (0 = fixed), s
  double sweep = 0, sweepTime = 0;  // start this many semitones off, glide to the note
  double bend = 0, bendTime = 0;    // glide from the note by this many semitones
  double vibratoRate = 0, vibratoCents = 0;
  double tremoloRate = 0, tremoloDepth = 0;
  double drive = 0;  // tanh saturation amount, 0 = clean
  double gain = 1.0, pan = 0.0, reverbSend = 0.0, delaySend = 0.0;
};

/// One note (or a rest when `pitches` is empty) of a pattern.
struct Note {
  std::vector<double> pitches;  // MIDI note numbers; several make a chord
  double beats = 1.0;
  double velocity = 1.0;
};

/// A named phrase played by one instrument.
struct Pattern {
  std::string name;
  std::string instrument;
  std::vector<Note> notes;
  /// Sum of the notes' lengths in beats.
  double beats() const;
};

/// A pattern placed on the timeline: `times` copies in a row from `beat`, shifted `transpose` semitones.
struct Placement {
  std::string pattern;
  double beat = 0;
  int times = 1;
  double transpose = 0;
  int line = 0;
};

/// Everything a sound is made from.
struct Score {
  double tempo = 120;      // quarter-note beats a minute
  int channels = 1;
  int sampleRate = 44100;
  double quality = 0.3;    // Vorbis VBR quality, -0.1 .. 1
  double loudness = -18;   // gated RMS target, dBFS
  double peak = -1;        // sample ceiling, dBFS
  double loopBeats = 0;    // > 0: the sound is a seamless loop of exactly this length
  double tail = 0.2;       // one-shots: seconds kept after the last release
  double reverbRoom = 0.7, reverbDamp = 0.4;
  double delayBeats = 0.75, delayFeedback = 0.3;
  std::vector<Instrument> instruments;
  std::map<std::string, Pattern> patterns;
  std::vector<Placement> placements;

  /// Seconds per beat.
  double beatSeconds() const { return 60.0 / tempo; }
  /// The instrument named `name`, or nullptr.
  const Instrument* instrument(const std::string& name) const;
};

/// Parses score text; throws ScoreError on the first bad line, including unknown names.
Score parseScore(const std::string& text);

/// MIDI number of a note name such as "C4", "F#3", "Bb5" (C4 = 60); throws std::invalid_argument.
double noteNumber(const std::string& name);

}  // namespace synth
