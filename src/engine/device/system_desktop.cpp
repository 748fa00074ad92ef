// The desktop's report: uname's system and machine, and the locale variables.

#include <sys/utsname.h>

#include <cstdlib>

#include "engine/device/system_report.h"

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

}  // namespace

SystemReport readSystem() { return {systemModel(), interfaceLocaleValue(), localeValue()}; }

}  // namespace engine
