#include <cstddef>
#include <string>
#include <string_view>

#include "engine/device/system_report.h"

namespace engine {

namespace {

bool has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The device an Android agent names after its version ("Android 13; Pixel 7)"), without a build
// tag; "" where the agent keeps it back (Chrome's reduced agent says "K").
std::string androidDevice(std::string_view agent) {
  std::size_t at = agent.find("Android");
  if (at == std::string_view::npos) return {};
  at = agent.find(';', at);
  if (at == std::string_view::npos) return {};
  std::string_view rest = agent.substr(at + 1);
  rest = rest.substr(0, rest.find_first_of(";)"));
  if (const std::size_t build = rest.find(" Build/"); build != std::string_view::npos) rest = rest.substr(0, build);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  return rest == "K" ? std::string() : std::string(rest);
}

}  // namespace

std::string browserModel(std::string_view agent, bool touchScreen) {
  std::string platform;
  if (has(agent, "iPhone")) platform = "iPhone";
  else if (has(agent, "iPad")) platform = "iPad";
  else if (has(agent, "iPod")) platform = "iPod";
  else if (has(agent, "Android")) {
    const std::string device = androidDevice(agent);
    platform = device.empty() ? "Android" : "Android " + device;
  } else if (has(agent, "Macintosh")) platform = touchScreen ? "iPad" : "macOS";
  else if (has(agent, "Windows")) platform = "Windows";
  else if (has(agent, "CrOS")) platform = "ChromeOS";
  else if (has(agent, "Linux")) platform = "Linux";
  std::string model = platform.empty() ? "Web" : "Web " + platform;
  std::erase_if(model, [](char c) { return c < 0x20 || c > 0x7E; });
  constexpr std::size_t kMaxModel = 64;  // the ranking service's longest field
  if (model.size() > kMaxModel) model.resize(kMaxModel);
  return model;
}

}  // namespace engine
