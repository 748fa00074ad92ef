// The real output: one SDL audio device at 44.1 kHz stereo, our own mixer in its callback.
// The game thread changes voices only while holding the device lock; the callback never
// allocates or frees a sound, it only reads them and marks voices that ran out.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/ogg_stream.h"

namespace engine {

namespace {

constexpr int kMaxChannels = 64;

struct Voice {
  SoundHandle sound;
  std::unique_ptr<audio_detail::OggStream> stream;  // for compressed sounds
  std::int64_t frame = 0;                           // next frame of a decoded sound
  int loopsLeft = 0;                                // -1 without end
  bool paused = false;
  bool ended = false;
};

class DeviceBackend final : public AudioBackend {
 public:
  bool open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
      return false;
    }
    initialised_ = true;
    SDL_AudioSpec want{};
    want.freq = Sound::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = Sound::kChannels;
    want.samples = 1024;
    want.callback = &DeviceBackend::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      why = SDL_GetError();
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  ~DeviceBackend() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void start(int channel, const SoundHandle& sound, int loops, double) override {
    if (channel < 1 || channel >= kMaxChannels) return;
    Voice fresh;
    fresh.sound = sound;
    fresh.loopsLeft = loops;
    if (sound->compressed()) {
      // Opening parses the stream headers: done here, outside the lock.
      fresh.stream = std::make_unique<audio_detail::OggStream>();
      std::string error;
      if (!fresh.stream->open(sound->oggBytes(), &error)) fresh.ended = true;
    }
    SDL_LockAudioDevice(device_);
    std::swap(voices_[channel], fresh);
    SDL_UnlockAudioDevice(device_);
    // `fresh` now holds the previous voice, released here outside the lock.
  }

  void stop(int channel, double) override {
    if (channel < 1 || channel >= kMaxChannels) return;
    Voice gone;
    SDL_LockAudioDevice(device_);
    std::swap(voices_[channel], gone);
    SDL_UnlockAudioDevice(device_);
  }

  void setPaused(int channel, bool paused, double) override {
    if (channel < 1 || channel >= kMaxChannels) return;
    SDL_LockAudioDevice(device_);
    voices_[channel].paused = paused;
    SDL_UnlockAudioDevice(device_);
  }

  std::optional<VoiceEnded> nextEnded(double untilMs) override {
    Voice gone;
    std::optional<VoiceEnded> result;
    SDL_LockAudioDevice(device_);
    for (int c = 1; c < kMaxChannels; ++c) {
      if (voices_[c].sound && voices_[c].ended) {
        std::swap(voices_[c], gone);
        result = VoiceEnded{c, untilMs};
        break;
      }
    }
    SDL_UnlockAudioDevice(device_);
    return result;
  }

  double positionMs(int channel, double) const override {
    if (channel < 1 || channel >= kMaxChannels) return 0;
    SDL_LockAudioDevice(device_);
    const Voice& v = voices_[channel];
    const double frames = v.stream ? static_cast<double>(v.stream->producedFrames()) : static_cast<double>(v.frame);
    SDL_UnlockAudioDevice(device_);
    return frames * 1000.0 / Sound::kRate;
  }

 private:
  static void callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<DeviceBackend*>(user);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    for (int frames = bytes / 4; frames > 0;) {
      const int block = std::min(frames, kBlockFrames);
      self->mix(out, block);
      out += block * 2;
      frames -= block;
    }
  }

  // Frames of one voice into `out` (stereo); advances its position and loops.
  int render(Voice& v, std::int16_t* out, int frames) {
    int done = 0;
    while (done < frames && !v.ended) {
      int got = 0;
      if (v.stream) {
        got = v.stream->read(out + done * 2, frames - done);
      } else {
        const std::vector<std::int16_t>& pcm = v.sound->pcm();
        const auto total = static_cast<std::int64_t>(pcm.size() / 2);
        got = static_cast<int>(std::min<std::int64_t>(frames - done, total - v.frame));
        std::copy_n(pcm.begin() + v.frame * 2, got * 2, out + done * 2);
        v.frame += got;
      }
      done += got;
      if (done < frames) {
        // End of a pass: go round again or finish.
        if (v.loopsLeft == 0 || (got == 0 && v.sound->frames() == 0)) {
          v.ended = true;
        } else {
          if (v.loopsLeft > 0) --v.loopsLeft;
          v.frame = 0;
          if (v.stream && !v.stream->rewind()) v.ended = true;
        }
      }
    }
    return done;
  }

  void mix(std::int16_t* out, int frames) {
    std::fill(sum_.begin(), sum_.begin() + frames * 2, 0);
    for (int c = 1; c < kMaxChannels; ++c) {
      Voice& v = voices_[c];
      if (!v.sound || v.paused || v.ended) continue;
      for (int at = 0; at < frames;) {
        const int chunk = std::min(frames - at, kChunkFrames);
        const int got = render(v, scratch_.data(), chunk);
        for (int i = 0; i < got * 2; ++i) sum_[static_cast<std::size_t>(at * 2 + i)] += scratch_[static_cast<std::size_t>(i)];
        at += chunk;
        if (got < chunk) break;
      }
    }
    for (int i = 0; i < frames * 2; ++i) {
      out[i] = static_cast<std::int16_t>(std::clamp(sum_[static_cast<std::size_t>(i)], -32768, 32767));
    }
  }

  static constexpr int kChunkFrames = 1024;
  SDL_AudioDeviceID device_ = 0;
  bool initialised_ = false;
  std::array<Voice, kMaxChannels> voices_;
  std::array<std::int16_t, kChunkFrames * 2> scratch_{};
  static constexpr int kBlockFrames = 4096;
  std::array<int, kBlockFrames * 2> sum_{};
};

}  // namespace

std::unique_ptr<AudioBackend> makeDeviceAudioBackend(std::function<void(std::string_view)> log) {
  auto backend = std::make_unique<DeviceBackend>();
  std::string why;
  if (backend->open(why)) return backend;
  const std::string line = "audio: no sound device (" + why + "); sounds are silent";
  if (log) log(line);
  else std::cerr << line << '\n';
  return makeSilentAudioBackend();
}

}  // namespace engine
