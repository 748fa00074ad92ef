/*
 * Parses score text line by line into a Score. parseScore splits each line with words(), keeps
 * track of whether an instrument or pattern block is open, and hands the words to the parser for
 * that state. Names must be defined before they are used: an instrument before its patterns, a
 * pattern before its placements. The first bad line ends the parse with a ScoreError carrying its
 * number.
 */
#include "score.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace synth {

// A chord counts once however many pitches it holds, and rests count too, so C4+E4:1 r:0.5 lasts
// 1.5 beats.
double Pattern::beats() const {
  double total = 0;
  for (const Note& n : notes) total += n.beats;
  return total;
}

// The pointer refers into `instruments`, so adding an instrument may invalidate it.
const Instrument* Score::instrument(const std::string& name) const {
  for (const Instrument& i : instruments)
    if (i.name == name) return &i;
  return nullptr;
}

// Computes 12 * (octave + 1) plus the semitone within the octave. Bb5 is 12 * 6 + 11 - 1 = 82.
// Accidentals may repeat and may cross the octave boundary: Cb4 gives 59, the same as B3.
double noteNumber(const std::string& name) {
  // Indexed by letter from A, but the values count from C because octave numbers change at C.
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2) throw std::invalid_argument("bad note '" + name + "'");
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') throw std::invalid_argument("bad note '" + name + "'");
  int semitone = kSemitone[letter - 'A'];
  size_t i = 1;
  while (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
    semitone += name[i] == '#' ? 1 : -1;
    ++i;
  }
  const std::string octaveText = name.substr(i);
  char* end = nullptr;
  long octave = std::strtol(octaveText.c_str(), &end, 10);
  // The whole remainder must be the octave, so a missing one ("C#") or trailing text ("C4x") is
  // rejected.
  if (octaveText.empty() || *end != '\0' || octave < -1 || octave > 9)
    throw std::invalid_argument("bad octave in note '" + name + "'");
  return 12.0 * (octave + 1) + semitone;
}

namespace {

std::vector<std::string> words(const std::string& line) {
  // '#' starts a comment only at a word's start, since note names use it for sharps.
  size_t cut = 0;
  // In "F#3:1 # lead" the first '#' follows a letter and stays, while the second follows a space
  // and cuts the line there. Without a comment, `cut` reaches the end and the whole line is kept.
  while (cut < line.size() &&
         !(line[cut] == '#' && (cut == 0 || std::isspace(static_cast<unsigned char>(line[cut - 1])))))
    ++cut;
  std::vector<std::string> out;
  std::istringstream in(line.substr(0, cut));
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The text must be a number to its last character, so "12x" fails instead of being read as 12.
double number(const std::string& text, int line) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') throw ScoreError(line, "expected a number, got '" + text + "'");
  return v;
}

// The words after `first` are keyword/value pairs applied by `set`.
template <class Set>
void pairs(const std::vector<std::string>& w, size_t first, int line, Set set) {
  // Callers must make sure that w holds at least `first` words, since the unsigned subtraction
  // would wrap otherwise. That is why osc and filter check their word count before calling.
  if ((w.size() - first) % 2 != 0) throw ScoreError(line, "'" + w.back() + "' has no value");
  for (size_t i = first; i < w.size(); i += 2)
    if (!set(w[i], number(w[i + 1], line)))
      throw ScoreError(line, "unknown setting '" + w[i] + "' for " + w[0]);
}

// `count` includes the keyword itself, hence the message reports one less.
void need(const std::vector<std::string>& w, size_t count, int line) {
  if (w.size() != count)
    throw ScoreError(line, "'" + w[0] + "' takes " + std::to_string(count - 1) + " values");
}

Note parseNote(const std::string& token, int line) {
  Note note;
  size_t colon = token.find(':');
  if (colon == std::string::npos) throw ScoreError(line, "note '" + token + "' has no ':length'");
  std::string rest = token.substr(colon + 1);
  size_t at = rest.find('@');
  // Without an '@', `at` is npos and substr takes all of `rest`, leaving velocity at its default
  // of 1.
  note.beats = number(rest.substr(0, at), line);
  if (note.beats <= 0) throw ScoreError(line, "note '" + token + "' has no length");
  if (at != std::string::npos) note.velocity = number(rest.substr(at + 1), line);
  std::string pitches = token.substr(0, colon);
  // A rest is a note without pitches; its length still moves the pattern on.
  if (pitches == "r") return note;
  std::istringstream in(pitches);
  for (std::string p; std::getline(in, p, '+');) {
    try {
      note.pitches.push_back(noteNumber(p));
    } catch (const std::invalid_argument& e) {
      // noteNumber knows nothing of lines, so its error is rethrown with the line number added.
      throw ScoreError(line, e.what());
    }
  }
  return note;
}

// Fm and Pluck are left out because they have keywords of their own with different defaults, so
// "osc fm" is an error.
Wave waveNamed(const std::string& name, int line) {
  static const std::map<std::string, Wave> kWaves = {
      {"sine", Wave::Sine},         {"saw", Wave::Saw},     {"square", Wave::Square},
      {"triangle", Wave::Triangle}, {"pulse", Wave::Pulse}, {"noise", Wave::Noise}};
  auto it = kWaves.find(name);
  if (it == kWaves.end()) throw ScoreError(line, "unknown wave '" + name + "'");
  return it->second;
}

void parseInstrumentLine(Instrument& ins, const std::vector<std::string>& w, int line) {
  const std::string& k = w[0];
  // Builds the setter that pairs() calls for a generator's options. It holds g by reference, so g
  // must outlive it; returning false makes pairs() report an unknown setting.
  auto generatorPair = [](Generator& g) {
    return [&g](const std::string& key, double v) {
      if (key == "gain") g.gain = v;
      else if (key == "octave") g.octave = v;
      else if (key == "detune") g.detune = v;
      else if (key == "width") g.width = v;
      else if (key == "ratio") g.ratio = v;
      else if (key == "index") g.index = v;
      else if (key == "decay") g.decay = v;
      else if (key == "bright") g.bright = v;
      else return false;
      return true;
    };
  };
  if (k == "osc") {
    if (w.size() < 2) throw ScoreError(line, "osc needs a wave");
    Generator g;
    g.wave = waveNamed(w[1], line);
    pairs(w, 2, line, generatorPair(g));
    ins.generators.push_back(g);
  } else if (k == "fm" || k == "pluck") {
    Generator g;
    g.wave = k == "fm" ? Wave::Fm : Wave::Pluck;
    // These defaults must be set before pairs() runs, so that values on the line override them.
    // `decay` depends on the wave: for fm, 0 keeps the index steady, while for pluck it is the
    // loop gain.
    g.ratio = 2;
    g.index = 2;
    g.decay = k == "fm" ? 0.0 : 0.996;
    pairs(w, 1, line, generatorPair(g));
    ins.generators.push_back(g);
  } else if (k == "env") {
    need(w, 5, line);
    ins.attack = number(w[1], line);
    ins.decay = number(w[2], line);
    ins.sustain = number(w[3], line);
    ins.release = number(w[4], line);
  } else if (k == "filter") {
    if (w.size() < 3) throw ScoreError(line, "filter needs a type and a cutoff");
    if (w[1] == "lowpass") ins.filter = FilterType::Lowpass;
    else if (w[1] == "highpass") ins.filter = FilterType::Highpass;
    else if (w[1] == "bandpass") ins.filter = FilterType::Bandpass;
    else throw ScoreError(line, "unknown filter '" + w[1] + "'");
    ins.cutoff = number(w[2], line);
    pairs(w, 3, line, [&](const std::string& key, double v) {
      if (key == "q") ins.q = v;
      else if (key == "to") ins.cutoffTo = v;
      else if (key == "time") ins.cutoffTime = v;
      else return false;
      return true;
    });
  } else if (k == "sweep" || k == "bend" || k == "vibrato" || k == "tremolo") {
    need(w, 3, line);
    double a = number(w[1], line), b = number(w[2], line);
    if (k == "sweep") ins.sweep = a, ins.sweepTime = b;
    else if (k == "bend") ins.bend = a, ins.bendTime = b;
    else if (k == "vibrato") ins.vibratoRate = a, ins.vibratoCents = b;
    else ins.tremoloRate = a, ins.tremoloDepth = b;
  } else {
    // Settings with a single value map straight to their field. Here reverb and delay take one
    // send level, whereas the same words outside a block take two values and set up the effects
    // themselves.
    static const std::map<std::string, double Instrument::*> kSingle = {
        {"gain", &Instrument::gain},         {"pan", &Instrument::pan},
        {"reverb", &Instrument::reverbSend}, {"delay", &Instrument::delaySend},
        {"drive", &Instrument::drive},       {"gate", &Instrument::gate}};
    auto it = kSingle.find(k);
    if (it == kSingle.end()) throw ScoreError(line, "unknown instrument setting '" + k + "'");
    need(w, 2, line);
    ins.*(it->second) = number(w[1], line);
  }
}

void parseGlobalLine(Score& s, const std::vector<std::string>& w, int line) {
  const std::string& k = w[0];
  if (k == "reverb" || k == "delay") {
    need(w, 3, line);
    double a = number(w[1], line), b = number(w[2], line);
    if (k == "reverb") s.reverbRoom = a, s.reverbDamp = b;
    else s.delayBeats = a, s.delayFeedback = b;
    // Returns early because everything below expects exactly one value.
    return;
  }
  need(w, 2, line);
  double v = number(w[1], line);
  if (k == "tempo") {
    // Score::beatSeconds divides by the tempo, so zero must not get through.
    if (v <= 0) throw ScoreError(line, "tempo must be positive");
    s.tempo = v;
  } else if (k == "channels") {
    // Compared before the cast, so 1.5 is refused rather than truncated to 1.
    if (v != 1 && v != 2) throw ScoreError(line, "channels must be 1 or 2");
    s.channels = static_cast<int>(v);
  } else if (k == "rate") {
    if (v < 8000 || v > 96000) throw ScoreError(line, "rate out of range");
    s.sampleRate = static_cast<int>(v);
  } else if (k == "quality") s.quality = v;
  else if (k == "loudness") s.loudness = v;
  else if (k == "peak") s.peak = v;
  else if (k == "loop") s.loopBeats = v;
  else if (k == "tail") s.tail = v;
  else throw ScoreError(line, "unknown setting '" + k + "'");
}

// Options may come in any order: "at 8 riff +12 x4" plays riff four times in a row from beat 8, an
// octave up. Whether the pattern exists is left to parseScore.
Placement parsePlacement(const std::vector<std::string>& w, int line) {
  if (w.size() < 3) throw ScoreError(line, "'at' needs a beat and a pattern");
  Placement p;
  p.line = line;
  p.beat = number(w[1], line);
  p.pattern = w[2];
  for (size_t i = 3; i < w.size(); ++i) {
    const std::string& m = w[i];
    if (m.size() > 1 && m[0] == 'x') {
      // The cast drops the fraction before the check, so x2.5 means 2 and x0.5 becomes 0 and is
      // refused.
      p.times = static_cast<int>(number(m.substr(1), line));
      if (p.times < 1) throw ScoreError(line, "repeat count must be at least 1");
    } else if (m.size() > 1 && (m[0] == '+' || m[0] == '-')) {
      p.transpose = number(m, line);
    } else {
      throw ScoreError(line, "unknown placement option '" + m + "'");
    }
  }
  return p;
}

}  // namespace

Score parseScore(const std::string& text) {
  Score score;
  std::istringstream in(text);
  // At most one of these two is set, and it points to the block being filled; both null means top
  // level. The instrument pointer stays valid because the vector grows only while no block is
  // open.
  Instrument* instrument = nullptr;
  Pattern* pattern = nullptr;
  int line = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++line;
    auto w = words(raw);
    if (w.empty()) continue;
    // Tested before the block branches, otherwise 'end' would be parsed as an instrument setting
    // or a note.
    if (w[0] == "end") {
      if (!instrument && !pattern) throw ScoreError(line, "'end' outside a block");
      instrument = nullptr;
      pattern = nullptr;
    } else if (instrument) {
      parseInstrumentLine(*instrument, w, line);
    } else if (pattern) {
      // Every word in a pattern block is a note, so a pattern may spread over several lines and
      // top-level keywords are not recognised inside it.
      for (const std::string& token : w) pattern->notes.push_back(parseNote(token, line));
    } else if (w[0] == "instrument") {
      need(w, 2, line);
      if (score.instrument(w[1])) throw ScoreError(line, "instrument '" + w[1] + "' defined twice");
      score.instruments.push_back(Instrument{});
      instrument = &score.instruments.back();
      instrument->name = w[1];
    } else if (w[0] == "pattern") {
      need(w, 3, line);
      if (!score.instrument(w[2])) throw ScoreError(line, "unknown instrument '" + w[2] + "'");
      if (score.patterns.count(w[1])) throw ScoreError(line, "pattern '" + w[1] + "' defined twice");
      pattern = &score.patterns[w[1]];
      pattern->name = w[1];
      pattern->instrument = w[2];
    } else if (w[0] == "at") {
      Placement p = parsePlacement(w, line);
      if (!score.patterns.count(p.pattern))
        throw ScoreError(line, "unknown pattern '" + p.pattern + "'");
      score.placements.push_back(p);
    } else {
      parseGlobalLine(score, w, line);
    }
  }
  // The checks from here on need the whole text, so their errors carry the number of the last line
  // read.
  if (instrument || pattern) throw ScoreError(line, "block not closed with 'end'");
  for (const Instrument& i : score.instruments)
    if (i.generators.empty()) throw ScoreError(line, "instrument '" + i.name + "' makes no sound");
  if (score.placements.empty()) throw ScoreError(line, "nothing is played: no 'at' line");
  return score;
}

}  // namespace synth
