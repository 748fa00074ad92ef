#pragma once
// Start-up: the run-wide modules (run_modules.h), then the splash, the alerts, the back key and the
// language, tables, art and sounds in the order the first screens need them.

#include <filesystem>
#include <memory>

#include "engine/app/app.h"
#include "game/run_modules.h"
#include "game/scene_context.h"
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

  /// The scene context; only after run().
  SceneContext& context() { return modules_->context; }

 private:
  void showSplash();
  void installBackKey();
  // The table the exit alert reads: the loaded one, or English before any is loaded.
  const Lenguage& alertTexts();
  void installExit();
  void afterSplashDelay();
  void installAutomation();

  engine::App* app_ = nullptr;
  // Until run() hands them to the modules.
  Settings settings_;
  std::filesystem::path rankingFile_;
  std::unique_ptr<RunModules> modules_;
  std::unique_ptr<Lenguage> english_;
  std::unique_ptr<AlertOverlay> alerts_;
  std::unique_ptr<StorageAlert> storageAlert_;
  std::shared_ptr<engine::Group> splash_;
  std::shared_ptr<engine::Group> preloaded_;
  std::unique_ptr<engine::Owner> lifetime_;
};

}  // namespace quobs
