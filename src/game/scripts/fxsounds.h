#pragma once
// Every sound of the game: loads them once, plays each effect on its fixed
// channel with its cut-or-refuse rule, and runs the endless music cycle.
// Each call reads the player's `sound` and `fx` settings from the cached
// `global` row itself, so callers never test them.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Audio;
}

namespace quobs {

struct GlobalRow;

/// The sound module; one per run, owned by the start-up code, outliving every scene.
class FxSounds {
 public:
  /// Channels carrying each kind of sound; 1 to 10 are reserved, 1 to 7 used.
  static constexpr int kBoardChannel = 1;
  static constexpr int kInterfaceChannel = 2;
  static constexpr int kComboChannel = 3;
  static constexpr int kMusicChannel = 4;
  static constexpr int kBoxChannel = 5;
  static constexpr int kBombChannel = 6;
  static constexpr int kDefuseChannel = 7;
  static constexpr int kReservedChannels = 10;

  /// Binds to the audio layer and to the very row the database keeps updated (its `sound` and
  /// `fx` are read at every call, on when equal to 1); `resourceDir` holds the "sounds" folder;
  /// `model` is the device model string; `log` gets problems (stderr when empty).
  FxSounds(engine::Audio& audio, const GlobalRow& global, std::filesystem::path resourceDir,
           std::string model, std::function<void(std::string_view)> log = {});
  /// Leaves the channels as they are; notifications still queued in the audio layer find it gone.
  ~FxSounds();
  FxSounds(const FxSounds&) = delete;
  FxSounds& operator=(const FxSounds&) = delete;

  /// Reserves channels 1-10, picks ".m4a" (model beginning "iP", when shipped) or ".ogg" and
  /// loads every sound; a sound that fails to load logs a line and stays silent (a missing music
  /// track is skipped by the cycle). Later calls do nothing.
  void load();

  /// Button sound on channel 2, cutting what sounds there.
  void playButtonFX();
  /// Button sound for opening and closing the buy panels (same as playButtonFX).
  void playComprarMagias();
  /// Purchase sound on channel 2, cutting.
  void playComprarMagias2();
  /// Refusal sound on channel 2, cutting.
  void playError();
  /// Group-removal pop on channel 2, cutting.
  void playExplosion();
  /// Prize-taken sound on channel 2, cutting.
  void playObtieneMagia();
  /// Combo burst on channel 3, cutting.
  void playExplosion2();
  /// New-record fanfare on channel 3, cutting.
  void playRecord();
  /// Achievement fanfare on channel 3, cutting.
  void playLogroRecord();
  /// Clone converting pieces, channel 1, cutting.
  void playConvertirHat();
  /// Clone picking its colour, channel 1, cutting.
  void playtranformarHat();
  /// An egg appearing in the gift box, channel 1, cutting.
  void playApareceHuevo();
  /// A power-up switched on, channel 1, cutting.
  void playActivarMagia();
  /// A power-up switched off, channel 1, cutting.
  void playDesactivarMagia();
  /// Mixed power-up switched on, channel 1; dropped while channel 1 sounds.
  void playActivarMixed();
  /// Bomb blast on channel 6; dropped while a blast still sounds.
  void playExplosionBomba();
  /// Bomb defuse fizz on channel 7, cutting.
  void playDesactivarBombas();

  /// With `sound` on: stops the box music, then resumes a paused cycle where it paused, or
  /// starts the cycle at track 1 unless it already sounds.
  void playMusic();
  /// With `sound` on: pauses the cycle and loops the box music on channel 5 without end.
  void playGameHuevosBox();
  /// Stops the box music and pauses the cycle, whatever the settings.
  void stopAll();

  /// Cycle track (1 to 6) now playing or paused on channel 4; 0 while the music is silent.
  int musicTrack() const;

 private:
  struct Impl;
  // The owner of its end notifications: those still queued in the audio layer when it goes are dropped.
  std::unique_ptr<Impl> impl_;
};

}  // namespace quobs
