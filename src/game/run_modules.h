#pragma once
// The run-wide modules every screen is handed, made in the one order they need one another. Start-up
// and the screen test rig both make them here, so what a screen is handed in a test is what it is
// handed in the game.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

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
class App;
}

namespace quobs {

/// How a run's modules are wired to their surroundings.
struct RunWiring {
  /// Where the game keeps its own ranking when the settings name no service; empty for the
  /// documents directory.
  std::filesystem::path rankingFile;
  /// The device the ranking knows the player by; its model also chooses the sounds' format.
  RankingDevice device;
  /// Where the modules' log lines go.
  std::function<void(std::string_view)> log;
};

/// The modules, made at construction: the database (the seed copied on a first run, its global row
/// read once), the sounds bound to that row, the language table, the ranking client (over the game's
/// own ranking when no service is configured), the scene context and the services a screen gets.
/// Loading the language table and the sounds is the caller's, which knows when. The app must
/// outlive the modules.
struct RunModules {
  RunModules(engine::App& app, Settings settings, RunWiring wiring);
  RunModules(const RunModules&) = delete;
  RunModules& operator=(const RunModules&) = delete;

  Settings settings;
  Catalogue catalogue;
  std::unique_ptr<Database> database;
  std::unique_ptr<FxSounds> sounds;
  std::unique_ptr<Lenguage> lenguage;
  /// Only when no ranking service is configured.
  std::unique_ptr<EmbeddedRanking> embeddedRanking;
  std::unique_ptr<RankingClient> ranking;
  SceneContext context;
  std::unique_ptr<ScreenServices> services;
};

}  // namespace quobs
