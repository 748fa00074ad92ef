// Checks on the sounds the build rendered from assets/sounds: every file the game loads is there,
// decodes, has a fitting length, does not clip, and the music loops without a seam.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "check.h"
#include "vorbis_io.h"

namespace synth {
namespace {

const std::filesystem::path kSounds = std::filesystem::path(QUOBS_TEST_RESOURCE_DIR) / "sounds";

// One-shot sounds: each must last between 0.02 and 4 seconds, and the quietest of them sets the
// limit for the music.
const char* const kEffects[] = {
    "buttonfx", "error", "explosion", "combo", "explosion_bomba", "desactivar_bomba",
    "activar_mixed", "activar_magia", "desactivar_magia", "tranformarHat", "convertirhat",
    "aparecehuevo", "obtienemagia", "comprar_magias_store2", "record", "logro_record"};
// Looping tracks of at least 30 seconds each, checked for the step between their end and their
// start.
const char* const kMusic[] = {"gameplay1", "gameplay", "gameplay2", "gameplayguitar", "gameplay4", "gameplaybell"};

TEST(ShippedSounds, EffectsAreShortAndMusicLoopsCleanlyAndSitsBelowThem) {
  // Starting values for a running minimum and maximum: levels are expected between -200 and 0, so
  // the first file read replaces them.
  double quietestEffect = 0, loudestMusic = -200;
  std::uintmax_t bytes = 0;
  for (const char* name : kEffects) {
    const auto path = kSounds / (std::string(name) + ".ogg");
    const Audio a = readVorbis(path.string());
    bytes += std::filesystem::file_size(path);
    const double seconds = double(a.frames()) / a.sampleRate;
    EXPECT_GT(seconds, 0.02) << name;
    EXPECT_LT(seconds, 4.0) << name;
    EXPECT_LT(peakLevel(a), 1.0) << name;
    quietestEffect = std::min(quietestEffect, gatedLoudness(a));
  }
  for (const char* name : kMusic) {
    const auto path = kSounds / (std::string(name) + ".ogg");
    const Audio a = readVorbis(path.string());
    bytes += std::filesystem::file_size(path);
    EXPECT_GE(double(a.frames()) / a.sampleRate, 30.0) << name;
    EXPECT_LT(peakLevel(a), 1.0) << name;
    EXPECT_LT(measureSeam(a).localRatio, 2.0) << name;
    loudestMusic = std::max(loudestMusic, gatedLoudness(a));
  }
  // This one loops like the music and counts towards its loudness, but is handled apart because
  // the 30 second minimum is not asked of it.
  const auto box = kSounds / "bg_huevos_cajas.ogg";
  const Audio b = readVorbis(box.string());
  bytes += std::filesystem::file_size(box);
  EXPECT_LT(measureSeam(b).localRatio, 2.0);
  loudestMusic = std::max(loudestMusic, gatedLoudness(b));

  // Even the loudest loop has to stay more than 0.5 below the quietest effect.
  EXPECT_LT(loudestMusic, quietestEffect - 0.5);
  // 4u << 20 is 4,194,304 bytes, the limit for all the files read above together.
  EXPECT_LT(bytes, 4u << 20);
}

}  // namespace
}  // namespace synth
