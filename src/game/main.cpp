// quobs: the game. `quobs` opens a window; `quobs --headless` plays on a virtual clock, driven
// through standard input (see README).

#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/options.h"
#include "game/settings.h"
#include "game/startup.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::vector<std::string> gameOptions = {"web-url",           "support-email",       "analytics-key-ios",
                                                "analytics-key-other", "store-id-ios",       "store-id-android"};
  std::string error;
  auto options = engine::parseOptions(args, gameOptions, &error);
  if (!options) {
    std::fprintf(stderr, "quobs: %s\n", error.c_str());
    return 2;
  }

  quobs::Settings settings;
  settings.applyEnvironment();
  if (!options->serviceUrl.empty()) settings.serviceUrl = options->serviceUrl;
  if (!options->listingUrl.empty()) settings.listingUrl = options->listingUrl;
  for (const auto& [name, value] : options->extra) settings.set(name, value);

  engine::App app(*options);
  quobs::Startup startup(std::move(settings));
  return app.run([&startup](engine::App& a) { startup.run(a); });
}
