#include "engine/native/message_box.h"

#include <SDL.h>

#include <vector>

namespace engine {

int showMessageBox(void* window, const Alert& alert) {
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
  data.window = static_cast<SDL_Window*>(window);
  data.title = alert.title.c_str();
  data.message = alert.message.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  int pressed = 0;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
  return pressed < 0 ? 0 : pressed;
}

}  // namespace engine
