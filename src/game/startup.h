#pragma once
// Start-up: the run-wide modules (database, language table, sounds, catalogue, settings) and
// the scene context that hands them to every scene, built in the order the first screens need.

#include <filesystem>
#include <memory>

#include "engine/app/app.h"
#include "game/gws.h"
#include "game/net/embedded_ranking.h"
#include "game/net/ranking_client.h"
#include "game/scene_context.h"
#include "game/screen.h"
#include "game/scripts/data/database.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/utiles/lenguage.h"
#include "game/settings.h"

namespace engine {
class Group;
}

namespace quobs {

class AlertOverlay;
class StorageAlert;

/// Everything that lives for the whole run. One per program; the app must outlive it.
class Startup {
 public:
  /// Takes the settings as the command line and environment left them. With no ranking service in
  /// them the game keeps its own ranking in `rankingFile`, or in its documents directory when empty.
  explicit Startup(Settings settings, std::filesystem::path rankingFile = {});
  ~Startup();
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;

  /// Runs the start-up sequence on app (the callback given to App::run).
  void run(engine::App& app);

  SceneContext& context() { return context_; }

 private:
  void showSplash();
  void installBackKey();
  // The table the exit alert reads: the loaded one, or English before any is loaded.
  const Lenguage& alertTexts();
  void installExit();
  void afterSplashDelay();
  void installAutomation();

  engine::App* app_ = nullptr;
  Settings settings_;
  std::filesystem::path rankingFile_;
  Catalogue catalogue_;
  std::unique_ptr<Database> database_;
  std::unique_ptr<Lenguage> lenguage_;
  std::unique_ptr<Lenguage> english_;
  std::unique_ptr<FxSounds> sounds_;
  std::unique_ptr<AlertOverlay> alerts_;
  std::unique_ptr<StorageAlert> storageAlert_;
  // Only when no ranking service is configured.
  std::unique_ptr<EmbeddedRanking> embeddedRanking_;
  std::unique_ptr<RankingClient> ranking_;
  SceneContext context_;
  std::unique_ptr<ScreenServices> services_;
  std::shared_ptr<engine::Group> splash_;
  std::shared_ptr<engine::Group> preloaded_;
  std::unique_ptr<engine::Owner> lifetime_;
};

}  // namespace quobs
