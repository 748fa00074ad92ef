#pragma once
// Measurements of a finished sound, for the build's report and the tests.

#include "render.h"

namespace synth {

/// How well the end of a sound flows into its start when it loops.
struct Seam {
  /// Largest step across the seam, as a share of the 99.9th percentile step inside the sound.
  double stepRatio = 0;
  /// Largest step across the seam, as a share of the largest step within 10 ms on either side.
  double localRatio = 0;
};

/// Measures the seam between the last and the first frame of `audio`.
Seam measureSeam(const Audio& audio);

}  // namespace synth
