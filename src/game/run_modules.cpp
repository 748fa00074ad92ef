#include "game/run_modules.h"

#include <string>

#include "engine/app/app.h"
#include "engine/files/paths.h"
#include "game/net/ranking_records.h"

namespace quobs {

RunModules::RunModules(engine::App& app, Settings runSettings, RunWiring wiring)
    : settings(std::move(runSettings)), catalogue(loadImages()) {
  const auto& files = app.files();
  // The database first: the sounds bind to its global row, read once here, before the language
  // choice reads it.
  database = std::make_unique<Database>(files.resourceDir(), files.documentsDir(), wiring.log);
  sounds = std::make_unique<FxSounds>(app.audio(), database->getGlobal(), files.resourceDir(), wiring.device.model,
                                      wiring.log);
  lenguage = std::make_unique<Lenguage>(files.resourceDir(), wiring.log);
  // With no service configured the ranking is the game's own, of the players of this machine.
  const auto [serviceUrl, listingUrl] = settings.rankingAddresses(EmbeddedRanking::kOrigin);
  if (serviceUrl == EmbeddedRanking::kOrigin) {
    const auto file =
        wiring.rankingFile.empty() ? files.documentsDir() / EmbeddedRanking::kFileName : wiring.rankingFile;
    embeddedRanking = std::make_unique<EmbeddedRanking>(app.http(), file);
    wiring.log("ranking: kept in the game, in " + file.string());
  } else {
    wiring.log("ranking: service " + serviceUrl + ", listings " + listingUrl);
  }
  // The service's confirmation of a record comes in some frame of play or of the screens after;
  // its disk sync waits until that frame shows (a lost confirmation only sends the record again).
  RankingRecords records = rankingRecordsOf(*database);
  records.setValidarRecord = [&app, store = records.setValidarRecord](std::int64_t value) {
    app.afterPresent([store, value] { store(value); });
    return true;
  };
  ranking = std::make_unique<RankingClient>(app.http(), serviceUrl, listingUrl, wiring.device, std::move(records),
                                            wiring.log);
  services = std::make_unique<ScreenServices>(
      ScreenServices{app, context, *lenguage, *sounds, catalogue, *database, *ranking, settings});
}

}  // namespace quobs
