// The real output: one SDL audio device at 44.1 kHz stereo with our own mixer in its callback.
// The game thread changes voices only while holding the device lock, and frees finished voices
// after releasing it; the callback only reads sounds and marks voices that ran out.

#include <SDL.h>

#include <atomic>
#include <iostream>
#include <limits>

#include "engine/audio/audio_backend.h"
#include "engine/audio/mixer.h"

namespace engine {

namespace {

using audio_detail::Mixer;

// Registered once per process; SDL has no way to give an event type back.
std::atomic<Uint32> wakeEvent_{0};

// A device that asked for no sound for this long was held back (a browser keeps its output
// suspended until the player's first gesture): what was started before then ends unheard.
constexpr Uint64 kHeldBackMs = 1000;

class DeviceBackend final : public AudioBackend {
 public:
  bool open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
      return false;
    }
    initialised_ = true;
    if (wakeEvent_ == 0) {
      const Uint32 type = SDL_RegisterEvents(1);
      if (type != static_cast<Uint32>(-1)) wakeEvent_ = type;
    }
    SDL_AudioSpec want{};
    want.freq = Sound::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = Sound::kChannels;
    want.samples = 1024;
    want.callback = &DeviceBackend::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our 44.1 kHz stereo to whatever the device wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      why = SDL_GetError();
      return false;
    }
    lastPullMs_ = SDL_GetTicks64();
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  ~DeviceBackend() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void start(int channel, const SoundHandle& sound, int loops, double edgeFadeMs, double) override {
    Mixer::Voice voice = Mixer::prepare(sound, loops, edgeFadeMs);
    voice.startedMs = static_cast<std::int64_t>(SDL_GetTicks64());
    SDL_LockAudioDevice(device_);
    mixer_.install(channel, voice);
    SDL_UnlockAudioDevice(device_);
  }

  void stop(int channel, double) override {
    Mixer::Voice gone;
    SDL_LockAudioDevice(device_);
    mixer_.install(channel, gone);
    SDL_UnlockAudioDevice(device_);
  }

  void setPaused(int channel, bool paused, double) override {
    SDL_LockAudioDevice(device_);
    mixer_.setPaused(channel, paused);
    SDL_UnlockAudioDevice(device_);
  }

  std::optional<VoiceEnded> nextEnded(double untilMs) override {
    Mixer::Voice gone;
    SDL_LockAudioDevice(device_);
    const int channel = mixer_.takeEnded(gone);
    SDL_UnlockAudioDevice(device_);
    if (channel == 0) return std::nullopt;
    return VoiceEnded{channel, untilMs};
  }

  // Ends are found by the mixer on the device's thread, which wakes the loop (callback()).
  double nextEndMs() const override { return std::numeric_limits<double>::infinity(); }

  double positionMs(int channel, double) const override {
    SDL_LockAudioDevice(device_);
    const auto frames = mixer_.positionFrames(channel);
    SDL_UnlockAudioDevice(device_);
    return static_cast<double>(frames) * 1000.0 / Sound::kRate;
  }

 private:
  static void callback(void* user, Uint8* stream, int bytes) {
    auto& self = *static_cast<DeviceBackend*>(user);
    const Uint64 now = SDL_GetTicks64();
    bool ended = now - self.lastPullMs_ > kHeldBackMs && self.mixer_.endStale(static_cast<std::int64_t>(now - kHeldBackMs));
    self.lastPullMs_ = now;
    ended = self.mixer_.mix(reinterpret_cast<std::int16_t*>(stream), bytes / 4) || ended;
    if (ended && wakeEvent_ != 0) {
      SDL_Event wake{};
      wake.type = wakeEvent_;
      SDL_PushEvent(&wake);
    }
  }

  SDL_AudioDeviceID device_ = 0;
  bool initialised_ = false;
  // When the device last asked for sound (its own thread's, under the device lock).
  Uint64 lastPullMs_ = 0;
  Mixer mixer_;
};

}  // namespace

std::uint32_t audioWakeEvent() { return wakeEvent_; }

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
