/*
 * Settles the device's answers once, in the Device constructor, from the configuration, the
 * environment, uname and an identifier file. Locale strings pass through parseLocale, which serves
 * both the language and the country. The identifier is read back when the file holds a valid one;
 * otherwise a new one is generated and written.
 */
#include "engine/device/device.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sys/utsname.h>

#include "engine/files/file_io.h"

namespace engine {

namespace {

std::string systemModel() {
  utsname names{};
  if (::uname(&names) != 0) return "Linux";
  return std::string(names.sysname) + " " + names.machine;
}

// The first locale variable that is set, in the order the C library consults them for messages.
std::string localeValue() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(name); value && value[0] != '\0') return value;
  }
  return {};
}

// The desktop's preferred interface language: the first entry of the LANGUAGE list, else the
// messages locale.
std::string interfaceLocaleValue() {
  // Empty entries are skipped, so ":fr:en" gives "fr"; a list with nothing but colons falls
  // through to the locale variables.
  if (const char* list = std::getenv("LANGUAGE")) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      if (!entry.empty()) return std::string(entry);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return localeValue();
}

// Accepts just the form freshId() produces, so upper-case digits count as corrupt too.
bool isHexId(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

std::string freshId() {
  std::random_device rd;
  static const char* digits = "0123456789abcdef";
  std::string id;
  // Four 32-bit draws of eight hex digits each make the 32 characters; the lowest four bits of a
  // draw come out first.
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = rd();
    for (int i = 0; i < 8; ++i) {
      id += digits[bits & 0xF];
      bits >>= 4;
    }
  }
  return id;
}

}  // namespace

std::pair<std::string, std::string> parseLocale(std::string_view value) {
  // Encoding and modifier go first, so "C.UTF-8" is recognised as "C" below and "pt_BR.UTF-8@euro"
  // splits into "pt" and "BR".
  const std::size_t cut = value.find_first_of(".@");
  if (cut != std::string_view::npos) value = value.substr(0, cut);
  if (value.empty() || value == "C" || value == "POSIX") return {"en", ""};
  std::string language(value.substr(0, value.find('_')));
  std::string country;
  if (const std::size_t sep = value.find('_'); sep != std::string_view::npos) country = value.substr(sep + 1);
  for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Phones name only these by more than the language: Portugal's Portuguese, and Chinese by script.
  if (language == "pt" && country == "PT") return {"pt-PT", country};
  // A bare "zh" with no country counts as simplified.
  if (language == "zh") {
    const bool traditional = country == "TW" || country == "HK" || country == "MO";
    return {traditional ? "zh-Hant" : "zh-Hans", country};
  }
  return {language.empty() ? "en" : language, country};
}

std::string phoneLanguage(std::string_view value) { return parseLocale(value).first; }

Device::Device(DeviceConfig config, std::function<void(std::string_view)> log)
    : pixels_(config.pixelSize) {
  auto say = [&](std::string_view line) {
    if (log) log(line);
    else std::cerr << line << '\n';
  };
  model_ = config.model.value_or(systemModel());
  // The country ignores LANGUAGE: with LANGUAGE=fr and LANG=es_ES.UTF-8, and no LC_ALL or
  // LC_MESSAGES, the language is "fr" and the country "ES".
  const std::string country = parseLocale(localeValue()).second;
  language_ = config.language.value_or(phoneLanguage(interfaceLocaleValue()));
  // Anything but two characters, including the empty country of "C", becomes "US".
  country_ = country.size() == 2 ? country : "US";

  const auto file = config.documentsDir / kIdFile;
  std::string error;
  if (auto text = readFile(file, &error)) {
    // Trailing whitespace is trimmed because the file is written with a newline, which would fail
    // the 32-character check.
    std::string kept = *text;
    while (!kept.empty() && std::isspace(static_cast<unsigned char>(kept.back()))) kept.pop_back();
    if (isHexId(kept)) {
      id_ = kept;
      return;
    }
    say("device: identifier file " + file.string() + " is empty or corrupt; making a new identifier");
  }
  // Reached when the file could not be read or its content was rejected.
  id_ = freshId();
  std::error_code ec;
  std::filesystem::create_directories(config.documentsDir, ec);
  // A failed write is only logged: this run keeps its new identifier, but a later run will not
  // find it.
  if (!writeFileAtomic(file, id_ + "\n", &error)) {
    say("device: cannot keep the identifier: " + error);
  }
}

}  // namespace engine
