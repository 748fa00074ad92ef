#include "engine/device/device.h"

#include <cctype>
#include <fstream>
#include <iostream>
#include <random>
#include <vector>

#include "engine/device/system_report.h"
#include "engine/files/file_io.h"

namespace engine {

namespace {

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
  const std::size_t cut = value.find_first_of(".@");
  if (cut != std::string_view::npos) value = value.substr(0, cut);
  if (value.empty() || value == "C" || value == "POSIX") return {"en", ""};
  // Subtags after the language: a four-letter script, a two-letter or three-digit region, and
  // variants, which say nothing here. A POSIX locale has only the region.
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    const std::size_t sep = value.find_first_of("_-", from);
    parts.emplace_back(value.substr(from, sep == std::string_view::npos ? std::string_view::npos : sep - from));
    if (sep == std::string_view::npos) break;
    from = sep + 1;
  }
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const std::string language = lower(parts[0]);
  std::string script, country;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].size() == 4 && script.empty() && country.empty()) script = lower(parts[i]);
    else if ((parts[i].size() == 2 || parts[i].size() == 3) && country.empty()) country = parts[i];
  }
  for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Phones name only these by more than the language: Portugal's Portuguese, and Chinese by script
  // (named, or the region's).
  if (language == "pt" && country == "PT") return {"pt-PT", country};
  if (language == "zh") {
    const bool traditional =
        script == "hant" || (script.empty() && (country == "TW" || country == "HK" || country == "MO"));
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
  const SystemReport system = readSystem();
  model_ = config.model.value_or(system.model);
  const std::string country = parseLocale(system.regionLocale).second;
  language_ = config.language.value_or(phoneLanguage(system.interfaceLocale));
  country_ = country.size() == 2 ? country : "US";

  const auto file = config.documentsDir / kIdFile;
  std::string error;
  if (auto text = readFile(file, &error)) {
    std::string kept = *text;
    while (!kept.empty() && std::isspace(static_cast<unsigned char>(kept.back()))) kept.pop_back();
    if (isHexId(kept)) {
      id_ = kept;
      return;
    }
    say("device: identifier file " + file.string() + " is empty or corrupt; making a new identifier");
  }
  id_ = freshId();
  std::error_code ec;
  std::filesystem::create_directories(config.documentsDir, ec);
  if (!writeFileAtomic(file, id_ + "\n", &error)) {
    say("device: cannot keep the identifier: " + error);
  }
}

}  // namespace engine
