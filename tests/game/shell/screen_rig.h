#pragma once
// A headless app with every run-wide module a screen is handed, for tests of one screen. The
// resources default to the ones the build made; documents go to a scratch directory.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/files/paths.h"
#include "game/gws.h"
#include "game/net/ranking_client.h"
#include "game/scene_context.h"
#include "game/screen.h"
#include "game/scripts/data/database.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/utiles/lenguage.h"
#include "game/settings.h"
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

class ScreenRig {
 public:
  /// Started at once; the language table of idIdioma is loaded from resourceDir.
  explicit ScreenRig(std::filesystem::path resourceDir = QUOBS_RESOURCE_DIR, int idIdioma = kLenguageEnglish)
      : dir_(test_support::uniqueTestDir("quobs_screen_rig")) {
    std::filesystem::remove_all(dir_);
    engine::AppOptions options;
    options.headless = true;
    options.documentsDir = (dir_ / "docs").string();
    options.resourceDir = resourceDir.string();
    app = std::make_unique<engine::App>(options);
    app->start([](engine::App&) {});
    auto quiet = [](std::string_view) {};
    database = std::make_unique<Database>(resourceDir, dir_ / "docs", quiet);
    GlobalRow& global = database->getGlobal();
    sounds = std::make_unique<FxSounds>(app->audio(), global, resourceDir, "desktop", quiet);
    sounds->load();
    lenguage = std::make_unique<Lenguage>(resourceDir, quiet);
    lenguage->get(idIdioma);
    ranking = std::make_unique<RankingClient>(app->http(), settings.serviceUrl, settings.listingUrl,
                                              RankingDevice{"test-device", "desktop", "ES"},
                                              RankingRecords{&global, {}}, quiet);
    context.id_idioma = idIdioma;
    services = std::make_unique<ScreenServices>(
        ScreenServices{*app, context, *lenguage, *sounds, catalogue, *database, *ranking, settings});
  }
  ~ScreenRig() {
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
  std::filesystem::path dir_;

 public:
  std::unique_ptr<engine::App> app;
  Settings settings;
  Catalogue catalogue = loadImages();
  std::unique_ptr<Database> database;
  std::unique_ptr<FxSounds> sounds;
  std::unique_ptr<Lenguage> lenguage;
  std::unique_ptr<RankingClient> ranking;
  SceneContext context;
  std::unique_ptr<ScreenServices> services;
};

}  // namespace quobs::testing
