// The browser's side of the native layer: alerts in SDL's message box (the browser's own dialog).
// No helper program runs in a page: a request for one is not taken, and the player hears so from
// the game's alert, as on a desktop with no program for it.

#include "engine/native/message_box.h"
#include "engine/native/native_ui.h"

namespace engine {

NativeHooks platformNativeHooks(void* window, std::function<void(std::string_view)>, int) {
  NativeHooks hooks;
  hooks.showAlert = [window](const Alert& alert) { return showMessageBox(window, alert); };
  hooks.launch = [](const std::vector<std::string>&, OnHandover) { return false; };
  return hooks;
}

}  // namespace engine
