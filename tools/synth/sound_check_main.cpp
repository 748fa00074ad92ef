// sound_check FILE.ogg...: decodes each file and prints its duration, levels and loop seam.

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "check.h"
#include "vorbis_io.h"

// A file that cannot be decoded or measured is reported on stderr and skipped, and the remaining
// files are still checked. Any failure makes the exit code 1.
int main(int argc, char** argv) {
  std::printf("%-24s %8s %3s %9s %9s %10s %9s %8s\n", "sound", "seconds", "ch", "peak dB", "loud dB",
              "seam step", "seam loc", "KB");
  int failures = 0;
  std::uintmax_t totalBytes = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path = argv[i];
    try {
      const synth::Audio audio = synth::readVorbis(path.string());
      const synth::Seam seam = synth::measureSeam(audio);
      const auto bytes = std::filesystem::file_size(path);
      // Reached only after decoding and measuring succeed, so failed files do not count towards
      // the total.
      totalBytes += bytes;
      // The 1e-9 floor keeps the logarithm finite: a silent file shows a peak of -180 dB instead
      // of minus infinity.
      std::printf("%-24s %8.2f %3zu %9.2f %9.2f %10.2f %9.2f %8.1f\n", path.stem().c_str(),
                  double(audio.frames()) / audio.sampleRate, audio.channels.size(),
                  20 * std::log10(std::max(synth::peakLevel(audio), 1e-9)), synth::gatedLoudness(audio),
                  seam.stepRatio, seam.localRatio, bytes / 1024.0);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "sound_check: %s\n", e.what());
      ++failures;
    }
  }
  std::printf("total %.1f KB\n", totalBytes / 1024.0);
  return failures ? 1 : 0;
}
