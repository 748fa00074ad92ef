#include "game/scripts/fxsounds.h"

#include <array>
#include <cstdio>
#include <system_error>

#include "engine/audio/audio.h"
#include "game/scripts/data/database.h"

namespace quobs {
namespace {

enum class Kind { Effect, BoxMusic, Music };

struct SoundFile {
  const char* handle;  // name in the play log
  const char* file;    // under the resource directory, without extension
  Kind kind;
};

// Order matters: the music cycle is the last six rows, in cycle order.
constexpr std::array<SoundFile, 23> kSounds = {{
    {"buttonFX", "sounds/buttonfx", Kind::Effect},
    {"error", "sounds/error", Kind::Effect},
    {"explosion", "sounds/explosion", Kind::Effect},
    {"explosion2", "sounds/combo", Kind::Effect},
    {"explosionBomba", "sounds/explosion_bomba", Kind::Effect},
    {"desactivarBombas", "sounds/desactivar_bomba", Kind::Effect},
    {"activarMixed", "sounds/activar_mixed", Kind::Effect},
    {"activarMagia", "sounds/activar_magia", Kind::Effect},
    {"desactivarMagia", "sounds/desactivar_magia", Kind::Effect},
    {"tranformarHat", "sounds/tranformarHat", Kind::Effect},
    {"convertirhat", "sounds/convertirhat", Kind::Effect},
    {"apareceHuevo", "sounds/aparecehuevo", Kind::Effect},
    {"obtieneMagia", "sounds/obtienemagia", Kind::Effect},
    {"comprarMagias2", "sounds/comprar_magias_store2", Kind::Effect},
    {"record", "sounds/record", Kind::Effect},
    {"logroRecord", "sounds/logro_record", Kind::Effect},
    {"huevosCaja", "sounds/bg_huevos_cajas", Kind::BoxMusic},
    {"gameplay", "sounds/gameplay1", Kind::Music},
    {"gameplaybigbang", "sounds/gameplay", Kind::Music},
    {"gameplay2", "sounds/gameplay2", Kind::Music},
    {"gameplayguitar", "sounds/gameplayguitar", Kind::Music},
    {"gameplay4", "sounds/gameplay4", Kind::Music},
    {"gameplaybell", "sounds/gameplaybell", Kind::Music},
}};

enum Id {
  kButtonFX, kError, kExplosion, kExplosion2, kExplosionBomba, kDesactivarBombas, kActivarMixed,
  kActivarMagia, kDesactivarMagia, kTranformarHat, kConvertirhat, kApareceHuevo, kObtieneMagia,
  kComprarMagias2, kRecord, kLogroRecord, kHuevosCaja, kFirstTrack,
};
constexpr int kTracks = 6;
// The cycle's tracks are seamless loops, so they start and end loud; a short ramp at each
// change of track keeps the join from clicking.
constexpr double kTrackFadeMs = 30;

bool isOn(const Number& setting) { return setting == 1; }

}  // namespace

// The owner of its own end notifications: none runs once the module is gone.
struct FxSounds::Impl : engine::Owner {
  engine::Audio& audio;
  const GlobalRow& global;
  std::filesystem::path resourceDir;
  std::string model;
  std::function<void(std::string_view)> log;
  std::array<engine::SoundHandle, kSounds.size()> sounds{};
  bool loaded = false;
  int track = 0;  // 1..6 once the cycle has started

  Impl(engine::Audio& a, const GlobalRow& g, std::filesystem::path dir, std::string m,
       std::function<void(std::string_view)> l)
      : audio(a), global(g), resourceDir(std::move(dir)), model(std::move(m)), log(std::move(l)) {}

  void say(const std::string& line) const {
    if (log) log(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
  }

  // The file of sound i: the .m4a where an iPhone or iPad has one, else the .ogg.
  std::filesystem::path fileOf(std::size_t i) const {
    const std::filesystem::path ogg = resourceDir / (std::string(kSounds[i].file) + ".ogg");
    if (model.rfind("iP", 0) != 0) return ogg;
    std::filesystem::path m4a = resourceDir / (std::string(kSounds[i].file) + ".m4a");
    std::error_code ec;
    return std::filesystem::exists(m4a, ec) ? m4a : ogg;
  }

  engine::SoundHandle loadOne(std::size_t i, const std::filesystem::path& file) {
    // Music stays compressed in memory and is decoded while it plays; effects are decoded once.
    const auto storage = kSounds[i].kind == Kind::Effect ? engine::SoundStorage::Auto
                                                          : engine::SoundStorage::Compressed;
    return audio.loadSound(file.string(), kSounds[i].handle, storage);
  }

  // Sounds whose files were not there at load() and are now (a browser fetches the music after
  // the first screen), loaded before music starts so that it plays once it has arrived.
  void loadArrived() {
    if (!loaded) return;
    for (std::size_t i = 0; i < kSounds.size(); ++i) {
      if (sounds[i]) continue;
      const std::filesystem::path file = fileOf(i);
      std::error_code ec;
      if (std::filesystem::exists(file, ec)) sounds[i] = loadOne(i, file);
    }
  }

  void effect(Id id, int channel, bool cuts) {
    if (!isOn(global.fx)) return;
    if (cuts) audio.stop(channel);
    audio.play(sounds[id], channel);
  }

  // Starts cycle track `n` (1..6) on the music channel; each one, when it ends, starts the next.
  // A track that failed to load is skipped, so one bad file does not end the music for the run.
  static void startTrack(Impl* self, int n) {
    for (int tries = 0; tries < kTracks && !self->sounds[kFirstTrack + n - 1]; ++tries) n = n % kTracks + 1;
    engine::PlayOptions options;
    options.channel = kMusicChannel;
    // The first track plays twice in a row: one extra pass, joined seamlessly.
    options.loops = n == 1 ? 1 : 0;
    options.edgeFadeMs = kTrackFadeMs;
    options.owner = self;
    options.onComplete = [self, n](const engine::AudioEndEvent& end) {
      // A stopped track (completed false) ends the cycle; the module only ever pauses it.
      if (end.completed) startTrack(self, n % kTracks + 1);
    };
    if (self->audio.play(self->sounds[kFirstTrack + n - 1], std::move(options)) != 0) self->track = n;
  }
};

FxSounds::FxSounds(engine::Audio& audio, const GlobalRow& global, std::filesystem::path resourceDir,
                   std::string model, std::function<void(std::string_view)> log)
    : impl_(std::make_unique<Impl>(audio, global, std::move(resourceDir), std::move(model),
                                   std::move(log))) {}

FxSounds::~FxSounds() = default;

void FxSounds::load() {
  Impl& m = *impl_;
  if (m.loaded) return;
  m.loaded = true;
  m.audio.reserveChannels(kReservedChannels);
  const bool ios = m.model.rfind("iP", 0) == 0;
  bool fellBack = false;
  for (size_t i = 0; i < kSounds.size(); ++i) {
    std::filesystem::path file = m.fileOf(i);
    if (ios && file.extension() != ".m4a") fellBack = true;
    m.sounds[i] = m.loadOne(i, file);
    if (!m.sounds[i]) m.say("fxsounds: cannot load " + file.string() + "; it stays silent");
  }
  if (fellBack) m.say("fxsounds: no .m4a sounds ship; using the .ogg files");
}

void FxSounds::playButtonFX() { impl_->effect(kButtonFX, kInterfaceChannel, true); }
void FxSounds::playComprarMagias() { impl_->effect(kButtonFX, kInterfaceChannel, true); }
void FxSounds::playComprarMagias2() { impl_->effect(kComprarMagias2, kInterfaceChannel, true); }
void FxSounds::playError() { impl_->effect(kError, kInterfaceChannel, true); }
void FxSounds::playExplosion() { impl_->effect(kExplosion, kInterfaceChannel, true); }
void FxSounds::playObtieneMagia() { impl_->effect(kObtieneMagia, kInterfaceChannel, true); }
void FxSounds::playExplosion2() { impl_->effect(kExplosion2, kComboChannel, true); }
void FxSounds::playRecord() { impl_->effect(kRecord, kComboChannel, true); }
void FxSounds::playLogroRecord() { impl_->effect(kLogroRecord, kComboChannel, true); }
void FxSounds::playConvertirHat() { impl_->effect(kConvertirhat, kBoardChannel, true); }
void FxSounds::playtranformarHat() { impl_->effect(kTranformarHat, kBoardChannel, true); }
void FxSounds::playApareceHuevo() { impl_->effect(kApareceHuevo, kBoardChannel, true); }
void FxSounds::playActivarMagia() { impl_->effect(kActivarMagia, kBoardChannel, true); }
void FxSounds::playDesactivarMagia() { impl_->effect(kDesactivarMagia, kBoardChannel, true); }
void FxSounds::playActivarMixed() { impl_->effect(kActivarMixed, kBoardChannel, false); }
void FxSounds::playExplosionBomba() { impl_->effect(kExplosionBomba, kBombChannel, false); }
void FxSounds::playDesactivarBombas() { impl_->effect(kDesactivarBombas, kDefuseChannel, true); }

void FxSounds::playMusic() {
  Impl& m = *impl_;
  if (!isOn(m.global.sound)) return;
  // The box music never sounds over the cycle, whichever way the cycle comes back.
  m.audio.stop(kBoxChannel);
  m.loadArrived();
  if (m.audio.isPaused(kMusicChannel)) {
    m.audio.resume(kMusicChannel);
  } else if (!m.audio.isActive(kMusicChannel)) {
    Impl::startTrack(impl_.get(), 1);
  }
}

void FxSounds::playGameHuevosBox() {
  Impl& m = *impl_;
  if (!isOn(m.global.sound)) return;
  m.audio.pause(kMusicChannel);
  m.loadArrived();
  m.audio.play(m.sounds[kHuevosCaja], kBoxChannel, -1);
}

void FxSounds::stopAll() {
  impl_->audio.stop(kBoxChannel);
  impl_->audio.pause(kMusicChannel);
}

int FxSounds::musicTrack() const { return impl_->audio.isActive(kMusicChannel) ? impl_->track : 0; }

}  // namespace quobs
