#include "game/startup.h"

#include <string>
#include <vector>

#include "engine/analytics/analytics.h"
#include "engine/anim/timer.h"
#include "engine/anim/tween.h"
#include "engine/automation/automation.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/image_sheet.h"
#include "engine/display/shapes.h"
#include "engine/display/sprite.h"
#include "engine/display/stage.h"
#include "engine/files/paths.h"
#include "engine/input/keys.h"
#include "engine/native/native_ui.h"
#include "game/alert_overlay.h"
#include "game/gws_preload.h"
#include "game/palette.h"
#include "game/scene_names.h"
#include "game/scene_registry.h"
#include "game/startup_set_hook.h"
#include "game/storage_alert.h"

namespace quobs {

namespace {

constexpr double kSplashDelayMs = 500;
constexpr double kSplashFadeMs = 500;

}  // namespace

Startup::Startup(Settings settings, std::filesystem::path rankingFile)
    : settings_(std::move(settings)), rankingFile_(std::move(rankingFile)), lifetime_(std::make_unique<engine::Owner>()) {}

Startup::~Startup() = default;

void Startup::run(engine::App& app) {
  app_ = &app;

  // Before anything shows (on the stage's white default).
  const engine::Device& device = app.device();
  modules_ = std::make_unique<RunModules>(
      app, settings_,
      RunWiring{rankingFile_, RankingDevice{device.deviceId(), device.model(), device.localeCountry()},
                [](std::string_view line) { engine::logLine(line); }});

  registerScenes(app, *modules_->services);
  installAutomation();

  showSplash();

  // Handlers that stay for the whole run; alerts drawn in the game's own look.
  alerts_ = std::make_unique<AlertOverlay>(app, *modules_->lenguage, [this] { modules_->sounds->playButtonFX(); });
  app.native().drawAlertsInWindow();
  app.addService([this](double) { alerts_->update(); });
  // Storage refused (a browser's private mode, a full quota) is told in the player's language.
  storageAlert_ = std::make_unique<StorageAlert>(
      app.native(), [this] { return modules_->lenguage->loaded() ? modules_->lenguage.get() : nullptr; });
  app.addService([this](double) { storageAlert_->update(); });
  installBackKey();
  installExit();

  // The rest of the start-up waits behind the splash.
  app.timers().performWithDelay(*lifetime_, kSplashDelayMs, [this](const engine::TimerEvent&) { afterSplashDelay(); });
}

void Startup::showSplash() {
  engine::Stage& stage = app_->stage();
  const double cx = stage.content().width / 2.0;
  const double cy = stage.content().height / 2.0;
  splash_ = engine::Group::create(&stage);
  engine::make<engine::Image>(*splash_, "images/menu/bg.png", 360, 570)->x = cx;
  splash_->children().back()->y = cy;
  auto halo = engine::make<engine::Circle>(*splash_, cx, cy, 100);
  halo->setFillColor(kPaper);
  halo->alpha = 0.7;
  auto sheet = engine::ImageSheet::uniform("images/menu/sprite_loading.png", 64, 64, 8, 512, 64);
  engine::Sequence spin;
  spin.start = 1;
  spin.count = 8;
  spin.timeMs = 1000;
  spin.loopCount = 0;
  auto spinner = engine::make<engine::Sprite>(*splash_, sheet, spin);
  spinner->x = cx;
  spinner->y = cy;
  spinner->alpha = 0.7;
  spinner->xScale = spinner->yScale = 0.5;
  spinner->id = "spinner";
  spinner->play();
}

void Startup::installBackKey() {
  app_->keys().add(*lifetime_, [this](const engine::KeyEvent& key) {
    if (key.name != "back" || key.down) return false;
    const Lenguage& texts = alertTexts();
    engine::Alert alert;
    alert.title = texts.text("mainmenu", "exit");
    alert.message = texts.text("new", "exit");
    alert.buttons = {texts.text("settings", "no"), texts.text("settings", "yes")};
    app_->native().showAlert(*lifetime_, std::move(alert), [this](int button) {
      if (button == 2) {
        app_->native().requestExit();
        app_->requestQuit();
      }
    });
    return true;
  });
}

const Lenguage& Startup::alertTexts() {
  if (modules_->lenguage->loaded()) return *modules_->lenguage;
  // The back key can come in the first 500 ms, before the language is even chosen.
  if (!english_) {
    english_ = std::make_unique<Lenguage>(app_->files().resourceDir(),
                                          [](std::string_view line) { engine::logLine(line); });
    english_->get(kLenguageEnglish);
  }
  return *english_;
}

void Startup::installExit() {
  app_->addExitListener([this] {
    engine::logLine("FIN");
    if (modules_) modules_->database->close();
  });
}

void Startup::afterSplashDelay() {
  RunModules& m = *modules_;
  Database& db = *m.database;
  // The language: the stored one, else the device's, stored once; then its table.
  const int id = chooseLenguage(static_cast<int>(db.getLenguaje().value_or(0)), app_->device().language(),
                                [&db](int chosen) { return db.setLenguaje(chosen); });
  m.context.id_idioma = id;
  m.lenguage->get(id);
  // The four cached tables, which screens then read through the database.
  db.getGlobal();
  db.getLogros();
  db.getUpgrate();
  db.getPremiosCaja();
  // Analytics, with the key of the device's kind.
  app_->analytics().start(m.settings.analyticsKeyFor(app_->device().model()));
  // The art the next screens show first, and every sound.
  std::vector<std::string> imagenes;
  for (const Archivement& a : m.lenguage->archivements()) imagenes.push_back(a.imagen);
  preloaded_ = preloadImages(app_->stage(), &app_->assets(), m.catalogue, imagenes);
  m.sounds->load();
  // The splash fades out, then the loading scene.
  engine::TweenParams fade;
  fade.time = kSplashFadeMs;
  fade.alpha = 0.0;
  fade.onComplete = [this] {
    if (splash_) splash_->removeSelf();
    splash_.reset();
    app_->scenes().gotoScene(scene::kLoading);
  };
  app_->tweens().to(splash_, fade);
}

void Startup::installAutomation() {
  installScenesCommand(*app_);
  app_->automation().setSetHook([this](const std::string& field, const std::string& value) {
    return setFieldForAutomation(modules_->context, modules_->database.get(), field, value);
  });
}

}  // namespace quobs
