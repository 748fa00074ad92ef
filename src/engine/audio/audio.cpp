/*
 * Hands sounds to numbered channels of a backend and reports their ends to the callers. A slot
 * holds its sound from play() until it is stopped or found ended, and a filled slot means the
 * channel is busy. Stops are queued and natural ends are fetched from the backend; both are
 * notified from update(), which also moves the clock that stamps every backend call.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <iostream>

namespace engine {

// A null backend is replaced by the silent one, so later code uses backend_ without a test.
Audio::Audio(std::unique_ptr<AudioBackend> backend, std::function<void(std::string_view)> log)
    : backend_(backend ? std::move(backend) : makeSilentAudioBackend()),
      log_(std::move(log)),
      channels_(kChannels) {}

Audio::~Audio() {
  // Silence the voices before the sounds they read go away.
  for (int c = 1; c <= kChannels; ++c) {
    // Channels count from 1 and slots from 0. No end notifications are sent from here.
    if (channels_[c - 1].sound) backend_->stop(c, nowMs_);
  }
}

// A failed load is logged and gives null, which play() answers with 0.
SoundHandle Audio::loadSound(const std::string& path, std::string name, SoundStorage storage) {
  std::string error;
  SoundHandle sound = Sound::load(path, std::move(name), storage, &error);
  if (!sound) {
    const std::string line = "audio: cannot load sound: " + error;
    if (log_) log_(line);
    else std::cerr << line << '\n';
  }
  return sound;
}

void Audio::reserveChannels(int count) { reserved_ = std::clamp(count, 0, kChannels); }

int Audio::play(const SoundHandle& sound, PlayOptions options) {
  if (!sound) return 0;
  int channel = options.channel;
  if (channel == 0) {
    // The lowest channels are the reserved ones: with 3 reserved the search starts at 4. A caller
    // can still name channel 2 itself.
    for (int c = reserved_ + 1; c <= kChannels; ++c) {
      if (!channels_[c - 1].sound) {
        channel = c;
        break;
      }
    }
    if (channel == 0) return 0;
  }
  // A busy channel is not taken over; the caller has to stop it first.
  if (!validChannel(channel) || channels_[channel - 1].sound) return 0;

  Channel& slot = channels_[channel - 1];
  slot.sound = sound;
  slot.paused = false;
  slot.serial = nextSerial_++;
  slot.onComplete = nullptr;
  if (options.onComplete && !options.owner) {
    const std::string line = "audio: an end notification without an owner is dropped";
    if (log_) log_(line);
    else std::cerr << line << '\n';
  } else if (options.onComplete) slot.onComplete = whileAlive(*options.owner, std::move(options.onComplete));
  const double fadeMs = std::max(0.0, options.edgeFadeMs);
  // Any negative loop count reaches the backend as -1.
  backend_->start(channel, sound, options.loops < 0 ? -1 : options.loops, fadeMs, nowMs_);
  plays_.add({nowMs_, channel, sound->name(), fadeMs});
  return channel;
}

void Audio::stopOne(int channel) {
  Channel& slot = channels_[channel - 1];
  if (!slot.sound) return;
  backend_->stop(channel, nowMs_);
  // Told from update(), never from inside stop(): a caller stopping a channel to play on it
  // must not have a callback run in between.
  pending_.push_back({std::move(slot.onComplete), AudioEndEvent{channel, slot.sound->name(), false}});
  // The slot is free from here on, so play() can take the channel before the stop is notified.
  slot = Channel{};
}

void Audio::stop(int channel) {
  if (channel == 0) {
    for (int c = 1; c <= kChannels; ++c) stopOne(c);
  } else if (validChannel(channel)) {
    stopOne(channel);
  }
}

void Audio::pause(int channel) {
  for (int c = 1; c <= kChannels; ++c) {
    // 0 matches every channel; a number out of range matches none, so nothing happens.
    if (channel != 0 && c != channel) continue;
    Channel& slot = channels_[c - 1];
    if (!slot.sound || slot.paused) continue;
    slot.paused = true;
    backend_->setPaused(c, true, nowMs_);
  }
}

void Audio::resume(int channel) {
  for (int c = 1; c <= kChannels; ++c) {
    if (channel != 0 && c != channel) continue;
    Channel& slot = channels_[c - 1];
    if (!slot.sound || !slot.paused) continue;
    slot.paused = false;
    backend_->setPaused(c, false, nowMs_);
  }
}

// The range test comes first and guards the index; the queries below rely on it. A paused sound
// still counts as active.
bool Audio::isActive(int channel) const { return validChannel(channel) && channels_[channel - 1].sound; }

bool Audio::isPlaying(int channel) const { return isActive(channel) && !channels_[channel - 1].paused; }

bool Audio::isPaused(int channel) const { return isActive(channel) && channels_[channel - 1].paused; }

double Audio::positionMs(int channel) const {
  return isActive(channel) ? backend_->positionMs(channel, nowMs_) : 0.0;
}

std::string Audio::soundOn(int channel) const {
  return isActive(channel) ? channels_[channel - 1].sound->name() : std::string();
}

void Audio::runPending() {
  while (!pending_.empty()) {
    // Callbacks may call stop(), which appends to pending_. Walking a separate batch keeps the
    // iteration valid, and the outer loop picks up what was added.
    auto batch = std::move(pending_);
    pending_.clear();
    for (auto& [callback, event] : batch) {
      if (callback) callback(event);
    }
  }
}

// Stops made since the last call are notified before natural ends.
void Audio::update(double nowMs) {
  runPending();
  // Ends in time order; the game clock stands at each end while its notification runs, so a
  // sound started there (the next track of a cycle) begins exactly where the last one ended.
  // Sounds of no length restarted from their own notification would end forever at one instant.
  int budget = 10000;
  while (auto ended = backend_->nextEnded(nowMs)) {
    // The budget covers one call: 9999 ends are handled as usual, and the 10000th empties its
    // channel and leaves the loop.
    if (--budget == 0 && validChannel(ended->channel)) {
      Channel& looping = channels_[ended->channel - 1];
      const std::string line = "audio: sound \"" + (looping.sound ? looping.sound->name() : std::string()) +
                               "\" on channel " + std::to_string(ended->channel) +
                               " keeps ending at one instant; dropped without notification";
      if (log_) log_(line);
      else std::cerr << line << '\n';
      looping = Channel{};
      break;
    }
    // With the clock at 1000, update(1016) and an end at 1007, the callback runs at 1007 and a
    // sound it plays starts at 1007, not 1016.
    nowMs_ = std::max(nowMs_, ended->timeMs);
    if (!validChannel(ended->channel)) continue;
    Channel& slot = channels_[ended->channel - 1];
    if (!slot.sound) continue;
    AudioEndEvent event{ended->channel, slot.sound->name(), true};
    auto callback = std::move(slot.onComplete);
    // Emptied before the callback runs, since play() refuses an occupied channel and the callback
    // may want this one again.
    slot = Channel{};
    if (callback) callback(event);
    // Stops made inside the callback are told before the next end is fetched.
    runPending();
  }
  // The clock does not go back when nowMs is smaller than before.
  nowMs_ = std::max(nowMs_, nowMs);
}

}  // namespace engine
