// synth SCORE OUTPUT.ogg: renders one text score into an Ogg Vorbis file.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "render.h"
#include "score.h"
#include "vorbis_io.h"

// Exits with 2 for wrong usage, 1 when reading, parsing, rendering or writing throws, and 0 on
// success. A note running past the loop only prints a warning.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: synth SCORE OUTPUT.ogg\n");
    return 2;
  }
  const std::string scorePath = argv[1], outPath = argv[2];
  try {
    std::ifstream in(scorePath);
    if (!in) throw std::runtime_error("cannot read the score");
    std::stringstream text;
    text << in.rdbuf();
    const synth::Score score = synth::parseScore(text.str());
    // Notes placed past a loop's end sound again at its start, on top of what is there.
    if (score.loopBeats > 0)
      for (const synth::Placement& p : score.placements) {
        // Two copies of a 4-beat pattern from beat 12 end at beat 20, which is 4 beats past a
        // 16-beat loop. at() finds every pattern because parseScore refuses placements of unknown
        // ones.
        const double end = p.beat + p.times * score.patterns.at(p.pattern).beats();
        // The tolerance absorbs rounding in summed note lengths, so a pattern that exactly fills
        // the loop gives no warning.
        if (end > score.loopBeats + 1e-9)
          std::fprintf(stderr, "synth: %s: line %d: '%s' ends at beat %g, past the loop's %g\n",
                       scorePath.c_str(), p.line, p.pattern.c_str(), end, score.loopBeats);
      }
    synth::RenderReport report;
    const synth::Audio audio = synth::render(score, &report);
    // The output's file name without its extension serves as the title tag and the log label.
    const std::string name = std::filesystem::path(outPath).stem().string();
    synth::writeVorbis(audio, score.quality, name, outPath);
    std::printf("synth: %-22s %6.2f s  %5.1f dB loudness  gain %+5.1f dB  limiter %5.1f dB\n", name.c_str(),
                double(audio.frames()) / audio.sampleRate, report.loudnessDb, report.gainDb,
                report.limitDb);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "synth: %s: %s\n", scorePath.c_str(), e.what());
    return 1;
  }
  return 0;
}
