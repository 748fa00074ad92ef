#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// Command-line options of the program.
struct AppOptions {
  bool headless = false;              ///< --headless: no window, no sound device, virtual clock
  bool automation = false;            ///< --automation: the window, driven by stdin commands on the virtual clock
  bool help = false;                  ///< --help / -h: print the usage and exit
  bool version = false;               ///< --version: print the version and exit
  std::string documentsDir;           ///< --documents DIR ("" = $XDG_DATA_HOME/quobs)
  std::uint64_t seed = 1;             ///< --seed N (the program takes one from the system without it)
  bool seedGiven = false;             ///< true when --seed was on the command line
  std::string deviceLanguage;         ///< --device-language STR ("" = from the system)
  std::string model;                  ///< --model STR ("" = from the system)
  int pixelWidth = 640;               ///< --pixel-size WxH
  int pixelHeight = 1136;
  int windowWidth = 0;                ///< --window-size WxH: a window of just this size, not remembered
  int windowHeight = 0;               ///<   (0 = as large as the screen allows, or as last left)
  std::string serviceUrl;             ///< --service-url URL
  std::string listingUrl;             ///< --listing-url URL
  std::string resourceDir;            ///< --resources DIR ("" = resources/ beside the program)
  std::map<std::string, std::string> extra;  ///< the game's own options, by name without "--"
};

/// Parses args (without the program name). extraOptions names the game's own value-taking options
/// (without "--"). Returns nullopt and sets error on an unknown option or a bad value.
std::optional<AppOptions> parseOptions(const std::vector<std::string>& args,
                                       const std::vector<std::string>& extraOptions, std::string* error);

/// The directory holding the running program ("." when unknown).
std::string programDir();

}  // namespace engine
