#pragma once
// A headless app with every run-wide module a screen is handed, for tests of one screen. The
// resources default to the ones the build made; documents go to a scratch directory.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/files/paths.h"
#include "game/run_modules.h"
#include "support/unique_test_dir.h"

namespace quobs::testing {

/// The first visible object under o (o included) whose id is id; null when none is shown.
inline const engine::DisplayObject* findId(const engine::DisplayObject& o, const std::string& id) {
  if (!o.isVisible) return nullptr;
  if (o.id == id) return &o;
  for (const auto& c : o.children())
    if (const auto* found = findId(*c, id)) return found;
  return nullptr;
}

/// The game's run-wide modules, made by the same wiring as start-up's, with the language loaded.
class ScreenRig {
 public:
  /// Started at once; the language table of idIdioma is loaded from resourceDir. With the settings'
  /// ranking addresses empty (the default) the ranking is the game's own, in the scratch directory.
  explicit ScreenRig(std::filesystem::path resourceDir = QUOBS_RESOURCE_DIR, int idIdioma = kLenguageEnglish,
                     Settings settings = {})
      : dir_(freshDir()),
        app(startedApp(dir_, resourceDir)),
        modules_(std::make_unique<RunModules>(
            *app, std::move(settings), RunWiring{{}, {"test-device", "desktop", "ES"}, [](std::string_view) {}})) {
    sounds->load();
    lenguage->get(idIdioma);
    context.id_idioma = idIdioma;
  }
  ~ScreenRig() {
    modules_.reset();
    app.reset();
    std::filesystem::remove_all(dir_);
  }

  /// Registers a scene built by make(services) under name and shows it.
  template <class Make>
  void show(const std::string& name, Make make) {
    app->registerScene(name, [this, make] { return make(*services); });
    app->scenes().gotoScene(name);
    app->step(34);
  }

 private:
  static std::filesystem::path freshDir() {
    auto dir = test_support::uniqueTestDir("quobs_screen_rig");
    std::filesystem::remove_all(dir);
    return dir;
  }
  static std::unique_ptr<engine::App> startedApp(const std::filesystem::path& dir,
                                                 const std::filesystem::path& resourceDir) {
    engine::AppOptions options;
    options.headless = true;
    options.documentsDir = (dir / "docs").string();
    options.resourceDir = resourceDir.string();
    auto app = std::make_unique<engine::App>(options);
    app->start([](engine::App&) {});
    return app;
  }

  std::filesystem::path dir_;

 public:
  std::unique_ptr<engine::App> app;

 private:
  std::unique_ptr<RunModules> modules_;

 public:
  Settings& settings = modules_->settings;
  Catalogue& catalogue = modules_->catalogue;
  std::unique_ptr<Database>& database = modules_->database;
  std::unique_ptr<FxSounds>& sounds = modules_->sounds;
  std::unique_ptr<Lenguage>& lenguage = modules_->lenguage;
  std::unique_ptr<RankingClient>& ranking = modules_->ranking;
  SceneContext& context = modules_->context;
  std::unique_ptr<ScreenServices>& services = modules_->services;
};

}  // namespace quobs::testing
