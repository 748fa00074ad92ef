// quobs: the game. `quobs` opens a window; `quobs --headless` plays on a virtual clock, driven
// through standard input (see README).

#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/options.h"
#include "engine/core/random.h"
#include "engine/files/paths.h"
#include "game/net/embedded_ranking.h"
#include "game/settings.h"
#include "game/startup.h"

namespace {

constexpr const char* kUsage =
    "Usage: quobs [OPTION]...\n"
    "A portrait puzzle game: clear groups of hats in four colours.\n"
    "\n"
    "  --headless             no window and no sound; commands on standard input, answers on\n"
    "                         standard output, on a virtual clock (see the README)\n"
    "  --automation           the window, driven by the same commands on the same clock\n"
    "  --documents DIR        where the game keeps its save (default $XDG_DATA_HOME/quobs)\n"
    "  --seed N               seed of the run: the first game's board and every other draw\n"
    "                         (default: from the system); each game logs its board's seed\n"
    "  --device-language STR  interface language as a phone reports it (\"fr\", \"pt-PT\", ...)\n"
    "  --model STR            device model string\n"
    "  --pixel-size WxH       the content's shape and its images' scale (default 640x1136); the\n"
    "                         window takes the largest size of that shape the screen has room for\n"
    "  --window-size WxH      a window of just this size, neither restored nor remembered\n"
    "  --resources DIR        the game's resources (default: beside the program, or the\n"
    "                         installed share/quobs/resources)\n"
    "  --service-url URL      ranking service address (also QUOBS_SERVICE_URL, or service-url in\n"
    "                         $XDG_CONFIG_HOME/quobs/settings.json); with none the game keeps\n"
    "                         its own ranking of this machine's players\n"
    "  --listing-url URL      ranking listing address (also QUOBS_LISTING_URL, listing-url)\n"
    "  --web-url URL, --support-email ADDR, --analytics-key-ios KEY, --analytics-key-other KEY,\n"
    "  --store-id-ios ID, --store-id-android ID, --store-page-url URL\n"
    "                         build settings, also QUOBS_<NAME> in the environment\n"
    "  -h, --help             print this help and exit\n"
    "  --version              print the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::vector<std::string> gameOptions = {"web-url",           "support-email",       "analytics-key-ios",
                                                "analytics-key-other", "store-id-ios",       "store-id-android",
                                                "store-page-url"};
  std::string error;
  auto options = engine::parseOptions(args, gameOptions, &error);
  if (!options) {
    std::fprintf(stderr, "quobs: %s\n", error.c_str());
    std::fprintf(stderr, "Try 'quobs --help'.\n");
    return 2;
  }
  if (options->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options->version) {
    std::printf("quobs %s\n", QUOBS_VERSION);
    return 0;
  }

  // A new board for every new player; a given seed (any game's logged one) replays.
  if (!options->seedGiven) options->seed = engine::entropySeed();

  quobs::Settings settings;
  for (const std::string& problem : settings.applyFile(engine::findConfigDir() / quobs::kSettingsFileName)) {
    std::fprintf(stderr, "quobs: %s\n", problem.c_str());
  }
  settings.applyEnvironment();
  if (!options->serviceUrl.empty()) settings.serviceUrl = options->serviceUrl;
  if (!options->listingUrl.empty()) settings.listingUrl = options->listingUrl;
  for (const auto& [name, value] : options->extra) settings.set(name, value);

  engine::App app(*options);
  // The game's own ranking is shared by every profile of this machine's player, whatever documents
  // directory each plays from: it lives in the data directory the default profile uses.
  quobs::Startup startup(std::move(settings), engine::findDocumentsDir() / quobs::EmbeddedRanking::kFileName);
  return app.run([&startup](engine::App& a) { startup.run(a); });
}
