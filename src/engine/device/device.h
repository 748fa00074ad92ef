#pragma once
// What the game asks of the device: its model string, a stable identifier, the locale's country,
// the interface language, the pixel size and the accelerometer (none on desktop).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

/// The screen size in pixels.
struct PixelSize {
  int width = 640;
  int height = 1136;
};

/// Where the device's answers come from; empty fields take the system's values.
struct DeviceConfig {
  /// --model: replaces the system's model string.
  std::optional<std::string> model;
  /// --device-language: replaces the language read from LANGUAGE / LC_ALL / LC_MESSAGES / LANG.
  std::optional<std::string> language;
  /// --pixel-size.
  PixelSize pixelSize;
  /// Where the identifier file is kept (created when missing).
  std::filesystem::path documentsDir;
};

/// The device, fixed for the run once constructed.
class Device {
 public:
  /// Name of the identifier file in the documents directory.
  static constexpr const char* kIdFile = "device_id";

  /// Reads the system values and loads (or makes and stores) the identifier; problems go to
  /// `log` (stderr when empty).
  explicit Device(DeviceConfig config, std::function<void(std::string_view)> log = {});

  /// The model string: the setting, else the system's ("Linux x86_64" style from uname).
  const std::string& model() const { return model_; }
  /// A 32-digit lower-case hex identifier made once from random bytes and kept in the documents
  /// directory; an empty or corrupt file is replaced by a fresh one (with a log line).
  const std::string& deviceId() const { return id_; }
  /// The locale's country as two upper-case letters ("ES" for es_ES.UTF-8); "US" when unknown.
  const std::string& localeCountry() const { return country_; }
  /// The interface language string: the setting as given, else the system's as a phone reports
  /// it (see phoneLanguage), from the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set.
  const std::string& language() const { return language_; }
  /// The screen size in pixels.
  PixelSize pixelSize() const { return pixels_; }
  /// Whether accelerometer readings exist: never on desktop (gravity stays as set).
  bool hasAccelerometer() const { return false; }

 private:
  std::string model_;
  std::string id_;
  std::string country_;
  std::string language_;
  PixelSize pixels_;
};

/// The language and country parts of a locale value such as "pt_BR.UTF-8@euro": {"pt", "BR"};
/// the language as phoneLanguage gives it, the country upper case; {"en", ""} for "C", "POSIX"
/// or an empty value.
std::pair<std::string, std::string> parseLocale(std::string_view value);

/// The interface language a phone reports for a locale value: the language code alone ("fr"
/// for "fr_FR.UTF-8"), except "pt-PT" for Portugal and, for Chinese, "zh-Hant" in Taiwan, Hong
/// Kong and Macao and "zh-Hans" elsewhere; "en" for "C", "POSIX" or an empty value.
std::string phoneLanguage(std::string_view value);

}  // namespace engine
