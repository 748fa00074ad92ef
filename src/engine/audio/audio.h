#pragma once
// Numbered audio channels in the manner of a mobile engine: reserve the first N for fixed uses,
// play a loaded sound on a channel with a repeat count and an end notification, and refuse a play
// on a channel that is still sounding. Single-threaded: every call and every notification runs on
// the game's one thread; end notifications run only from update().

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/sound.h"
#include "engine/core/lifetime.h"
#include "engine/core/recent_log.h"

namespace engine {

/// What an end notification says.
struct AudioEndEvent {
  int channel = 0;
  /// Handle name of the sound that ended.
  std::string sound;
  /// True when every pass played; false when the channel was stopped first.
  bool completed = false;
};

/// How to play one sound.
struct PlayOptions {
  /// Channel 1..Audio::kChannels, or 0 to take the lowest free channel that is not reserved.
  int channel = 0;
  /// Extra passes after the first: 0 plays once, 1 plays twice, -1 repeats without end.
  int loops = 0;
  /// Runs from update() once the sound has ended or was stopped, while owner lives; the channel is
  /// free by then.
  std::function<void(const AudioEndEvent&)> onComplete;
  /// Who the notification is for; onComplete without an owner is dropped with a log line.
  const Owner* owner = nullptr;
  /// Ramps the first pass up from silence and the last pass down to silence over this many ms,
  /// so a sound that starts or ends loud joins another without a click; 0 plays it as it is.
  /// The joins between its own passes are left untouched.
  double edgeFadeMs = 0;
};

/// One accepted play, for the `sounds` automation command.
struct SoundPlay {
  double timeMs = 0;
  int channel = 0;
  std::string sound;
  /// The play's PlayOptions::edgeFadeMs.
  double edgeFadeMs = 0;
};

/// The channels and their sounds; one per run, owned by the app.
class Audio {
 public:
  /// Number of channels, numbered 1..kChannels.
  static constexpr int kChannels = 32;

  /// Plays through `backend` (silent or device); `log` receives problems (stderr when empty).
  explicit Audio(std::unique_ptr<AudioBackend> backend,
                 std::function<void(std::string_view)> log = {});
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  /// Loads a file into memory once (decoded or compressed, see SoundStorage); nullptr and a log line on failure.
  SoundHandle loadSound(const std::string& path, std::string name,
                        SoundStorage storage = SoundStorage::Auto);

  /// Reserves channels 1..count: play with channel 0 never picks them. 0 releases all.
  void reserveChannels(int count);
  /// Number of reserved channels.
  int reservedChannels() const { return reserved_; }

  /// Starts the sound; returns its channel, or 0 when refused (busy or bad channel, no free
  /// channel, null sound). A refused play changes nothing and notifies nothing.
  int play(const SoundHandle& sound, PlayOptions options = {});
  /// The same, with the options spelled out (channel 0 = any free unreserved one).
  int play(const SoundHandle& sound, int channel, int loops = 0) {
    return play(sound, PlayOptions{channel, loops, {}, nullptr});
  }
  /// The same, with an end notification for owner.
  int play(const SoundHandle& sound, int channel, int loops, const Owner& owner,
           std::function<void(const AudioEndEvent&)> onComplete) {
    return play(sound, PlayOptions{channel, loops, std::move(onComplete), &owner});
  }
  /// Stops a channel (0 = every channel); each stopped sound is notified with completed=false.
  void stop(int channel);
  /// Pauses a sounding channel (0 = every channel); the position is kept.
  void pause(int channel);
  /// Resumes a paused channel where it paused (0 = every channel).
  void resume(int channel);
  /// True while the channel holds a sound, paused or not.
  bool isActive(int channel) const;
  /// True while the channel is sounding and not paused.
  bool isPlaying(int channel) const;
  /// True while the channel holds a paused sound.
  bool isPaused(int channel) const;
  /// Position in ms within the current pass on the channel (0 when idle).
  double positionMs(int channel) const;
  /// Handle name of what the channel holds, empty when idle.
  std::string soundOn(int channel) const;

  /// Advances to game time nowMs: collects ended sounds in time order and runs their notifications
  /// (a play made inside one starts at that sound's end time). Call at the start of every frame,
  /// before game code, so plays are logged with the frame's time.
  void update(double nowMs);
  /// Game time at which update() next has an end to notify: the last update's time when one
  /// waits, infinity when none is known ahead (a device's ends wake the loop with audioWakeEvent()).
  double nextEndMs() const { return pending_.empty() ? backend_->nextEndMs() : nowMs_; }
  /// Game time of the last update (or of the end being notified, inside a notification).
  double nowMs() const { return nowMs_; }

  /// Most plays kept for `sounds`; older ones are dropped so a long session holds a fixed amount.
  static constexpr std::size_t kKeptPlays = 1000;
  /// The last kKeptPlays accepted plays, oldest first.
  const std::vector<SoundPlay>& plays() const { return plays_.entries(); }

 private:
  struct Channel {
    SoundHandle sound;
    bool paused = false;
    std::uint64_t serial = 0;
    std::function<void(const AudioEndEvent&)> onComplete;
  };
  bool validChannel(int channel) const { return channel >= 1 && channel <= kChannels; }
  void stopOne(int channel);
  void runPending();

  std::unique_ptr<AudioBackend> backend_;
  std::function<void(std::string_view)> log_;
  std::vector<Channel> channels_;
  int reserved_ = 0;
  double nowMs_ = 0;
  std::uint64_t nextSerial_ = 1;
  RecentLog<SoundPlay> plays_{kKeptPlays};
  std::vector<std::pair<std::function<void(const AudioEndEvent&)>, AudioEndEvent>> pending_;
};

}  // namespace engine
