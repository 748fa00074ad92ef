#include "engine/backend/sdl/full_screen_support.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace engine {

#ifdef SDL_VIDEO_DRIVER_X11
namespace {

// The atoms of a property of the root window, nothing when it is not set. Only the root is read:
// it always exists, so no X error can arise.
bool rootListsAtom(Display* display, const char* property, Atom wanted) {
  const Atom name = XInternAtom(display, property, True);
  if (name == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), name, 0, 4096, False, AnyPropertyType,
                                        &type, &format, &count, &after, &data);
  bool found = false;
  if (status == Success && data && format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = wanted == None ? items[i] != 0 : items[i] == wanted;
  }
  if (data) XFree(data);
  return found;
}

}  // namespace
#endif

bool desktopDoesFullScreen(SDL_Window* window) {
#ifdef SDL_VIDEO_DRIVER_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // An EWMH window manager names its check window on the root and lists what it supports there.
  if (!rootListsAtom(display, "_NET_SUPPORTING_WM_CHECK", None)) return false;
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  return fullScreen != None && rootListsAtom(display, "_NET_SUPPORTED", fullScreen);
#else
  (void)window;
  return true;
#endif
}

}  // namespace engine
