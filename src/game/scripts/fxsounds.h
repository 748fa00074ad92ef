#pragma once
// Every sound of the game: loads them once, plays each effect on its fixed
// channel with its cut-or-refuse rule, and runs the endless music cycle.
// Each call reads the player's `sound` and `fx` settings itself, so callers
// never test them.

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Audio;
}

namespace quobs {

/// The two settings, read at every call from the cached `global` row (on when equal to 1).
struct SoundSettings {
  /// Current value of the `sound` column (music).
  std::function<std::int64_t()> sound;
  /// Current value of the `fx` column (effects).
  std::function<std::int64_t()> fx;
};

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

  /// Binds to the audio layer and the settings; `resourceDir` holds the "sounds" folder.
  FxSounds(engine::Audio& audio, SoundSettings settings, std::string modelString,
           std::string resourceDir);
  ~FxSounds();
  FxSounds(const FxSounds&) = delete;
  FxSounds& operator=(const FxSounds&) = delete;

  /// Reserves channels 1-10, picks ".m4a" or ".ogg" and loads every sound; call once before any play.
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

  /// With `sound` on: resumes a paused cycle (stopping the box music), else starts it at track 1 unless it sounds.
  void playMusic();
  /// With `sound` on: pauses the cycle and loops the box music on channel 5.
  void playGameHuevosBox();
  /// Stops the box music and pauses the cycle, whatever the settings.
  void stopAll();

  /// Index 0-6 of the cycle step now playing or paused (0 and 1 are track 1 twice); -1 while silent.
  int musicStep() const;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace quobs
