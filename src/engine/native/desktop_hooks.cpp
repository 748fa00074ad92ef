// The desktop side of the native layer: SDL message boxes and helper programs started without a
// shell. Children are reaped without blocking, so none is left a zombie.

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <vector>

#include "engine/native/native_ui.h"

extern char** environ;

namespace engine {

namespace {

int showMessageBox(SDL_Window* window, const Alert& alert) {
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
    SDL_MessageBoxButtonData b{};
    b.buttonid = static_cast<int>(i + 1);
    b.text = alert.buttons[i].c_str();
    buttons.push_back(b);
  }
  if (buttons.empty()) buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"});
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  data.window = window;
  data.title = alert.title.c_str();
  data.message = alert.message.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  int pressed = 0;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
  return pressed < 0 ? 0 : pressed;
}

// Our own helpers only: other parts of the program may have children of their own.
void reap(std::vector<pid_t>& children) {
  std::erase_if(children, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool launch(std::vector<pid_t>& children, const std::vector<std::string>& argv) {
  reap(children);
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  children.push_back(pid);
  return true;
}

}  // namespace

NativeHooks desktopNativeHooks(void* window) {
  NativeHooks hooks;
  auto* sdlWindow = static_cast<SDL_Window*>(window);
  hooks.showAlert = [sdlWindow](const Alert& alert) { return showMessageBox(sdlWindow, alert); };
  auto children = std::make_shared<std::vector<pid_t>>();
  hooks.launch = [children](const std::vector<std::string>& argv) { return launch(*children, argv); };
  hooks.poll = [children] { reap(*children); };
  return hooks;
}

}  // namespace engine
