// The browser's report: its user agent, and its first preferred language (navigator.languages,
// the list a player orders in the browser's settings) for both the interface and the country.

#include <emscripten.h>

#include <cstdlib>

#include "engine/device/system_report.h"

namespace engine {

namespace {

// A string the page hands over, allocated on our heap.
std::string taken(char* text) {
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

EM_JS(char*, quobs_user_agent, (), { return allocateUTF8(navigator.userAgent || ""); });
EM_JS(int, quobs_touch_screen, (), { return (navigator.maxTouchPoints || 0) > 1 ? 1 : 0; });
EM_JS(char*, quobs_first_language, (), {
  var list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ""];
  return allocateUTF8(list[0] || "");
});

}  // namespace

SystemReport readSystem() {
  const std::string language = taken(quobs_first_language());
  return {browserModel(taken(quobs_user_agent()), quobs_touch_screen() != 0), language, language};
}

}  // namespace engine
