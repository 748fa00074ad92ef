#pragma once
// What the platform says of itself, for the Device: built for the desktop (uname and the locale
// variables) or for the browser (navigator).

#include <string>
#include <string_view>

namespace engine {

struct SystemReport {
  /// The model string as the platform gives it.
  std::string model;
  /// The preferred interface language, as a locale value or a language tag ("fr_FR.UTF-8", "fr-FR").
  std::string interfaceLocale;
  /// Where the country is read from, in the same forms.
  std::string regionLocale;
};

/// Read once per Device.
SystemReport readSystem();

/// The model string of a browser from its user agent: "Web " and what the agent says it runs on
/// ("Web iPhone", "Web iPad", "Web Android Pixel 7", "Web Windows", "Web macOS", "Web Linux"), at
/// most 64 bytes of printable ASCII. It never begins with "iP": a page on an iPhone has none of
/// the iOS app's composers or its sound files, and shares as every other browser does. An iPad
/// that asks for desktop pages says "Macintosh", and is told by its touch screen.
std::string browserModel(std::string_view userAgent, bool touchScreen);

}  // namespace engine
