#include <iostream>

#include "engine/app/command_input.h"
#include "engine/automation/command_channel.h"

namespace engine {

void serveCommands(CommandAnswer answer, std::function<bool()> quitting) {
  CommandInput input;
  while (!quitting()) {
    const auto line = input.next();
    if (!line) return;
    std::cout << answer(*line) << '\n' << std::flush;
  }
}

}  // namespace engine
