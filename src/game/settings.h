#pragma once
// Build settings: every address, key and identifier the game is configured with, in one place.
// Each has a built-in value and can be overridden at run time, each later source over the one
// before: the settings file, the environment, the command line. So an operator points the game
// at a public ranking service, and a test at its own, without a rebuild.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quobs {

/// The configuration of one run.
struct Settings {
  /// Analytics key for devices whose model string begins with "iP" (20 upper-case letters/digits).
  std::string analyticsKeyIos = "QB7IOS4K2M9X8W3T5R1A";
  /// Analytics key for every other device.
  std::string analyticsKeyOther = "QB7DSK6N4P2Z9Y7V3L5C";
  /// Scheme and host of the ranking service: device registration and record submission. Built in
  /// empty (the game keeps its own ranking; in a browser, the origin of the page) unless the build
  /// was given QUOBS_RANKING_SERVICE_URL.
  std::string serviceUrl = builtInServiceUrl();
  /// Scheme and host of the two top-10 listings (QUOBS_RANKING_LISTING_URL at build time).
  std::string listingUrl = builtInListingUrl();
  /// The game's web address, joined into share messages.
  std::string webUrl = "https://quobs.games";
  /// Support mail address of the feedback screens.
  std::string supportEmail = "support@quobs.games";
  /// Store identifiers for the rate pop-up.
  std::string storeIdIos = "1000000001";
  std::string storeIdAndroid = "games.quobs.app";
  /// The app's store page, opened in the browser where no rate pop-up exists (the desktop).
  std::string storePageUrl = "https://play.google.com/store/apps/details?id=games.quobs.app";

  /// The analytics key chosen by the device's model string.
  const std::string& analyticsKeyFor(std::string_view model) const;

  /// Applies overrides by name ("service-url", "listing-url", "web-url", "support-email",
  /// "analytics-key-ios", "analytics-key-other", "store-id-ios", "store-id-android", "store-page-url"); unknown
  /// names are ignored and reported false.
  bool set(std::string_view name, std::string value);
  /// Applies every QUOBS_<NAME> environment variable (e.g. QUOBS_SERVICE_URL) that is set.
  void applyEnvironment();
  /// Applies the settings file at `path`, a JSON object of names as `set` takes them with string
  /// values. A missing file changes nothing; what cannot be used is returned, one problem a line.
  std::vector<std::string> applyFile(const std::filesystem::path& path);

  /// The service and listing addresses the ranking client is given: the configured ones (one left
  /// empty takes the other's, since one service answers both), or `embedded` for both when neither
  /// is configured.
  std::pair<std::string, std::string> rankingAddresses(const std::string& embedded) const;

  /// The ranking addresses compiled in (empty unless the build named a distributor's service).
  static std::string builtInServiceUrl();
  static std::string builtInListingUrl();
};

/// The settings file in the desktop's configuration directory: <config dir>/settings.json.
inline constexpr const char* kSettingsFileName = "settings.json";

/// True for a model string that the game treats as an iOS device.
bool isIosModel(std::string_view model);

}  // namespace quobs
