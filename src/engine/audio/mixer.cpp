#include "engine/audio/mixer.h"

#include <algorithm>

namespace engine::audio_detail {

namespace {

// Output frames in one pass of the voice's sound.
std::int64_t passLength(const Mixer::Voice& v) {
  if (!v.stream) return static_cast<std::int64_t>(v.sound->pcm().size() / 2);
  // Scales source frames to output frames, rounding down: 100 frames at 48000 Hz give 91, though
  // the stream writes 92. A stream that failed to open has rate 0 and gets length 0.
  return v.stream->rate() > 0 ? v.stream->totalFrames() * Sound::kRate / v.stream->rate() : 0;
}

}  // namespace

Mixer::Voice Mixer::prepare(const SoundHandle& sound, int loops, double edgeFadeMs) {
  Voice v;
  v.sound = sound;
  v.loopsLeft = loops < 0 ? -1 : loops;
  // 10 ms become 441 frames.
  v.fadeFrames = static_cast<std::int64_t>(edgeFadeMs * Sound::kRate / 1000.0);
  if (sound->compressed()) {
    v.stream = std::make_unique<OggStream>();
    std::string error;
    // Marked ended from the start, the voice is skipped by mix() and handed out by takeEnded()
    // like one that finished.
    if (!v.stream->open(sound->oggBytes(), &error)) v.ended = true;
  }
  return v;
}

void Mixer::install(int channel, Voice& voice) {
  if (channel >= 1 && channel < kVoices) std::swap(voices_[static_cast<std::size_t>(channel)], voice);
}

void Mixer::setPaused(int channel, bool paused) {
  if (channel >= 1 && channel < kVoices) voices_[static_cast<std::size_t>(channel)].paused = paused;
}

bool Mixer::endStale(std::int64_t beforeMs) {
  bool ended = false;
  for (Voice& v : voices_) {
    if (!v.sound || v.ended || v.loopsLeft < 0 || v.startedMs >= beforeMs) continue;
    v.ended = true;
    ended = true;
  }
  return ended;
}

int Mixer::takeEnded(Voice& gone) {
  for (int c = 1; c < kVoices; ++c) {
    Voice& v = voices_[static_cast<std::size_t>(c)];
    if (v.sound && v.ended) {
      gone = std::move(v);
      // Moving leaves plain fields such as ended and paused set, so the slot is reset for its next
      // use.
      v = Voice{};
      return c;
    }
  }
  return 0;
}

std::int64_t Mixer::positionFrames(int channel) const {
  if (channel < 1 || channel >= kVoices) return 0;
  const Voice& v = voices_[static_cast<std::size_t>(channel)];
  return v.stream ? v.stream->producedFrames() : v.frame;
}

void Mixer::fadeEdges(const Voice& v, std::int64_t passFrame, std::int16_t* out, int frames) {
  const bool lastPass = v.loopsLeft == 0;
  // A voice played once is in its first and last pass together and gets both ramps; an endless one
  // (-1) never reaches a last pass.
  if (v.fadeFrames <= 0 || (!v.firstPass && !lastPass)) return;
  const std::int64_t length = passLength(v);
  const auto fade = static_cast<double>(v.fadeFrames);
  for (int i = 0; i < frames; ++i) {
    const std::int64_t at = passFrame + i;
    double gain = 1;
    if (v.firstPass && at < v.fadeFrames) gain = static_cast<double>(at) / fade;
    // The last frame of the last pass is silent, so the next sound starts from silence too.
    if (lastPass && length - 1 - at < v.fadeFrames) gain = std::min(gain, std::max(0.0, static_cast<double>(length - 1 - at) / fade));
    if (gain >= 1) continue;
    out[i * 2] = static_cast<std::int16_t>(out[i * 2] * gain);
    out[i * 2 + 1] = static_cast<std::int16_t>(out[i * 2 + 1] * gain);
  }
}

int Mixer::render(Voice& v, std::int16_t* out, int frames) {
  int done = 0;
  while (done < frames && !v.ended) {
    int got = 0;
    // Taken before reading advances the position, because the fade needs the chunk's first frame.
    const std::int64_t passFrame = v.stream ? v.stream->producedFrames() : v.frame;
    if (v.stream) {
      got = v.stream->read(out + done * 2, frames - done);
    } else {
      const std::vector<std::int16_t>& pcm = v.sound->pcm();
      const auto total = static_cast<std::int64_t>(pcm.size() / 2);
      got = static_cast<int>(std::min<std::int64_t>(frames - done, total - v.frame));
      std::copy_n(pcm.begin() + v.frame * 2, got * 2, out + done * 2);
      v.frame += got;
    }
    fadeEdges(v, passFrame, out + done * 2, got);
    done += got;
    // A pass ending exactly on the block edge is noticed on the next call, where got is 0 but the
    // position is not, so it does not count as empty.
    if (done < frames) {
      // End of a pass: go round again or finish. A pass that gave nothing at all (an empty or
      // undecodable sound) must not spin forever.
      const bool emptyPass = got == 0 && (v.stream ? v.stream->producedFrames() == 0 : v.frame == 0);
      if (v.loopsLeft == 0 || emptyPass) {
        v.ended = true;
      } else {
        if (v.loopsLeft > 0) --v.loopsLeft;
        v.firstPass = false;
        v.frame = 0;
        if (v.stream && !v.stream->rewind()) v.ended = true;
      }
    }
  }
  return done;
}

bool Mixer::mix(std::int16_t* out, int frames) {
  bool ended = false;
  for (int start = 0; start < frames; start += kBlockFrames) {
    const int block = std::min(kBlockFrames, frames - start);
    std::fill(sum_.begin(), sum_.begin() + block * 2, 0);
    for (Voice& v : voices_) {
      if (!v.sound || v.paused || v.ended) continue;
      const int got = render(v, scratch_.data(), block);
      ended = ended || v.ended;
      for (int i = 0; i < got * 2; ++i) sum_[static_cast<std::size_t>(i)] += scratch_[static_cast<std::size_t>(i)];
    }
    std::int16_t* to = out + start * 2;
    for (int i = 0; i < block * 2; ++i) {
      to[i] = static_cast<std::int16_t>(std::clamp(sum_[static_cast<std::size_t>(i)], -32768, 32767));
    }
  }
  return ended;
}

}  // namespace engine::audio_detail
