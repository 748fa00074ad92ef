// The backend without a device: each voice is a running total of the time it has sounded, so
// its end falls at an exact game time however the frames fall.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "engine/audio/audio_backend.h"

namespace engine {

namespace {

class SilentBackend final : public AudioBackend {
 public:
  // Fades change what is heard, not when a sound ends.
  void start(int channel, const SoundHandle& sound, int loops, double, double nowMs) override {
    Voice v;
    v.passMs = sound->durationMs();
    v.totalMs = loops < 0 ? std::numeric_limits<double>::infinity() : v.passMs * (loops + 1);
    // A sound with no length repeated without end would end at once forever; it never ends.
    if (loops < 0 && v.passMs <= 0) v.totalMs = std::numeric_limits<double>::infinity();
    v.sinceMs = nowMs;
    voices_[channel] = v;
  }

  void stop(int channel, double) override { voices_.erase(channel); }

  void setPaused(int channel, bool paused, double nowMs) override {
    auto it = voices_.find(channel);
    if (it == voices_.end() || it->second.paused == paused) return;
    Voice& v = it->second;
    if (paused) v.playedMs += std::max(0.0, nowMs - v.sinceMs);
    else v.sinceMs = nowMs;
    v.paused = paused;
  }

  std::optional<VoiceEnded> nextEnded(double untilMs) override {
    auto best = voices_.end();
    double bestEnd = 0;
    for (auto it = voices_.begin(); it != voices_.end(); ++it) {
      const Voice& v = it->second;
      if (v.paused || std::isinf(v.totalMs)) continue;
      const double end = v.sinceMs + (v.totalMs - v.playedMs);
      if (end <= untilMs && (best == voices_.end() || end < bestEnd)) {
        best = it;
        bestEnd = end;
      }
    }
    if (best == voices_.end()) return std::nullopt;
    VoiceEnded ended{best->first, bestEnd};
    voices_.erase(best);
    return ended;
  }

  double nextEndMs() const override {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& [channel, v] : voices_)
      if (!v.paused) next = std::min(next, v.sinceMs + (v.totalMs - v.playedMs));
    return next;
  }

  double positionMs(int channel, double nowMs) const override {
    auto it = voices_.find(channel);
    if (it == voices_.end()) return 0;
    const Voice& v = it->second;
    const double played = v.playedMs + (v.paused ? 0.0 : std::max(0.0, nowMs - v.sinceMs));
    return v.passMs > 0 ? std::fmod(played, v.passMs) : 0.0;
  }

 private:
  struct Voice {
    double passMs = 0;
    double totalMs = 0;
    // Time sounded before the last resume, and the game time of that resume (or start).
    double playedMs = 0;
    double sinceMs = 0;
    bool paused = false;
  };
  std::map<int, Voice> voices_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentAudioBackend() { return std::make_unique<SilentBackend>(); }

}  // namespace engine
