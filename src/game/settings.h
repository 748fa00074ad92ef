#pragma once
// Build settings: every address, key and identifier the game is configured with, in one place.
// Each has a built-in value and can be overridden at run time (command line or environment), so
// tests point the game at a local ranking server without a rebuild.

#include <map>
#include <string>
#include <string_view>

namespace quobs {

/// The configuration of one run.
struct Settings {
  /// Analytics key for devices whose model string begins with "iP" (20 upper-case letters/digits).
  std::string analyticsKeyIos = "QB7IOS4K2M9X8W3T5R1A";
  /// Analytics key for every other device.
  std::string analyticsKeyOther = "QB7DSK6N4P2Z9Y7V3L5C";
  /// Scheme and host of the ranking service: device registration and record submission.
  std::string serviceUrl = "http://127.0.0.1:8765";
  /// Scheme and host of the two top-10 listings.
  std::string listingUrl = "http://127.0.0.1:8765";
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
};

/// True for a model string that the game treats as an iOS device.
bool isIosModel(std::string_view model);

}  // namespace quobs
