#pragma once
// Whether the desktop itself can put a window in full screen: on X11 only a window manager that
// does EWMH full screen can, and a bare X server (or a manager without it) leaves the window as it
// was while SDL believes it fills the screen.

struct SDL_Window;

namespace engine {

/// True when the window's desktop does full screen: a window manager on its X display lists
/// _NET_WM_STATE_FULLSCREEN among what it supports, or the window is not on X11 (a Wayland
/// compositor does it).
bool desktopDoesFullScreen(SDL_Window* window);

}  // namespace engine
