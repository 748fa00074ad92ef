// The page's automation entry: window.quobsAutomation(LINE) calls quobs_automation through
// Emscripten's ccall and returns the answer's text. It is defined only while commands are served,
// so a page loaded without automation has none.

#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "engine/automation/command_channel.h"

namespace engine {
namespace {

struct Served {
  CommandAnswer answer;
  std::function<bool()> quitting;
  // Kept until the next call: ccall copies the returned C string into a JavaScript one.
  std::string last;
};
std::optional<Served> served;

}  // namespace

void serveCommands(CommandAnswer answer, std::function<bool()> quitting) {
  served.emplace(Served{std::move(answer), std::move(quitting), {}});
  EM_ASM({
    window.quobsAutomation = function(line) {
      return Module.ccall('quobs_automation', 'string', ['string'], [String(line)]);
    };
  });
  // Leaves main without unwinding it: the caller's objects live on for the page's calls.
  emscripten_exit_with_live_runtime();
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE const char* quobs_automation(const char* line) {
  using engine::served;
  if (!served) return nullptr;
  if (served->quitting()) {
    served->last = nlohmann::json{{"error", "the game has quit"}}.dump();
  } else {
    served->last = served->answer(line ? line : "");
  }
  return served->last.c_str();
}
