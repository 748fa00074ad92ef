/*
 * Rates a loop's seam by comparing the jump from the last sample back to the first with ordinary
 * sample-to-sample steps, once over the whole sound and once near its ends.
 */
#include "check.h"

#include <algorithm>
#include <cmath>

namespace synth {

Seam measureSeam(const Audio& audio) {
  Seam seam;
  const size_t n = audio.frames();
  if (n < 2) return seam;
  std::vector<float> steps;
  steps.reserve(n * audio.channels.size());
  double jump = 0;
  for (const auto& ch : audio.channels) {
    for (size_t i = 1; i < n; ++i) steps.push_back(std::fabs(ch[i] - ch[i - 1]));
    jump = std::max(jump, double(std::fabs(ch[0] - ch[n - 1])));
  }
  // With 10,000 steps this is index 9990, so a few clicks inside the sound cannot hide a bad seam.
  auto at = steps.begin() + static_cast<long>(steps.size() * 0.999);
  std::nth_element(steps.begin(), at, steps.end());
  seam.stepRatio = *at > 0 ? jump / *at : (jump > 0 ? 1e9 : 0);

  const size_t window = std::min(n / 2, static_cast<size_t>(audio.sampleRate / 100));
  double local = 0;
  for (const auto& ch : audio.channels)
    for (size_t i = 1; i < window; ++i)
      local = std::max({local, double(std::fabs(ch[i] - ch[i - 1])),
                        double(std::fabs(ch[n - i] - ch[n - 1 - i]))});
  seam.localRatio = local > 0 ? jump / local : (jump > 0 ? 1e9 : 0);
  return seam;
}

}  // namespace synth
