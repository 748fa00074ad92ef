#include "game/scene_registry.h"

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/automation/automation.h"
#include "game/scene_names.h"
#include "game/screen.h"
#include "game/scripts/bounce_scenes.h"
#include "game/scripts/game.h"
#include "game/scripts/loading.h"
#include "game/scripts/logro_conseguido.h"
#include "game/scripts/logro_individual.h"
#include "game/scripts/logros.h"
#include "game/scripts/mainmenu.h"
#include "game/scripts/premio_caja.h"
#include "game/scripts/ranking.h"
#include "game/scripts/selectnick.h"
#include "game/scripts/tutomodo.h"
#include "game/scripts/tutorial.h"
#include "game/scripts/store.h"
#include "game/scripts/pasarela_intermedia.h"
#include "game/scripts/pasarela_intermedia_record.h"
#include "game/scripts/record_conseguido.h"
#include "game/scripts/record_individual.h"
#include "game/scripts/feedback.h"
#include "game/scripts/info.h"
#include "game/scripts/settings.h"
#include "game/scripts/votar.h"

namespace quobs {

namespace {

// Wraps a screen class in a row; S needs a constructor that takes the ScreenServices. The lambda
// holds no state, so each call makes a new, separate S.
template <class S>
SceneEntry screen(const char* name) {
  return {name, [](const ScreenServices& services) { return std::make_unique<S>(services); }};
}

// A new screen adds its row here, under its name from scene_names.h.
std::vector<SceneEntry> screens() {
  return {
      screen<Loading>(scene::kLoading),
      screen<Tutorial1>(scene::kTutorial1),
      screen<Tutorial2>(scene::kTutorial2),
      screen<Selectnick>(scene::kSelectnick),
      screen<MainMenu>(scene::kMainmenu),
      screen<Tutomodo>(scene::kTutomodo),
      screen<Store>(scene::kStore),
      screen<Game>(scene::kGame),
      screen<PasarelaIntermediaRecord>(scene::kPasarelaIntermediaRecord),
      screen<PasarelaIntermedia>(scene::kPasarelaIntermedia),
      screen<RecordConseguido>(scene::kRecordConseguido),
      screen<RecordIndividual>(scene::kRecordIndividual),
      screen<LogroConseguidoScreen>(scene::kLogroConseguido),
      screen<Logros>(scene::kLogros),
      screen<LogroIndividual>(scene::kLogroIndividual),
      screen<SettingsScreen>(scene::kSettings),
      screen<Info>(scene::kInfo),
      screen<Feedback>(scene::kFeedback),
      screen<Votar>(scene::kVotar),
      screen<PremioCaja>(scene::kPremioCaja),
      screen<Ranking>(scene::kRanking),
  };
}

}  // namespace

std::vector<SceneEntry> sceneTable() {
  std::vector<SceneEntry> table = screens();
  for (const BounceRoute& route : kBounceRoutes) {
    const char* target = route.target;
    table.push_back({route.name, [target](const ScreenServices& services) {
                       return std::make_unique<BounceScene>(services.app, target);
                     }});
  }
  return table;
}

void registerScenes(engine::App& app, const ScreenServices& services) {
  // The loop keeps the temporary table alive to its end, and the entries are not const, so each
  // make function can be moved out.
  for (SceneEntry& entry : sceneTable()) {
    // services is held by reference and read each time the app builds the scene, long after this
    // function has returned; a temporary passed here would dangle.
    app.registerScene(entry.name, [make = std::move(entry.make), &services] { return make(services); });
  }
}

std::vector<std::string> registeredSceneNames() {
  std::vector<std::string> names;
  for (const SceneEntry& entry : sceneTable()) names.emplace_back(entry.name);
  return names;
}

void installScenesCommand(engine::App& app) {
  app.automation().addCommand("scenes", [](const std::vector<std::string>&) {
    return nlohmann::json{{"scenes", registeredSceneNames()}};
  });
}

}  // namespace quobs
