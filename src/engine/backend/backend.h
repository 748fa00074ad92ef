#pragma once

#include <SDL_events.h>
#include <SDL_timer.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/display/damage.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;

namespace engine {

class InputSink;

/// Where frames are drawn and input comes from: a window, or a surface in memory.
class Backend {
 public:
  virtual ~Backend() = default;
  /// Opens the output at pixelWidth x pixelHeight; false and a log line on failure.
  virtual bool open(int pixelWidth, int pixelHeight) = 0;
  /// The renderer frames are drawn with.
  virtual SDL_Renderer* renderer() const = 0;
  /// Current output size in pixels (a window may have been resized).
  virtual void outputSize(int& width, int& height) const = 0;
  /// Shows the drawn frame (nothing headless). changed: the regions drawn since the last one shown
  /// (see Renderer::paintedRegions), so that a window whose pixels are ours sends only those.
  virtual void present(const std::vector<PixelRect>& changed) = 0;
  /// Delivers pending input to input; false once the window asked to close.
  virtual bool pumpEvents(InputSink& input) = 0;
  /// The surface a software renderer draws into, for drawing of our own; null when drawing on a GPU.
  virtual SDL_Surface* canvas() const { return nullptr; }
  /// The window, null headless.
  virtual SDL_Window* window() const { return nullptr; }
  /// Runs pass until it returns a negative number; otherwise it returns the ms until it has work
  /// again, slept here: a wait longer than a frame (nothing moves) ends early at input or at a
  /// sound's end. Returns when the loop ends (never in a browser, which runs the passes on its
  /// animation frames).
  virtual void loop(const std::function<double()>& pass) {
    for (double wait = pass(); wait >= 0; wait = pass()) {
      const double ms = std::max(1.0, wait);
      if (ms > GameClock::kFrameMs + 1) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
      else SDL_Delay(static_cast<Uint32>(ms));
    }
  }
};

/// A software renderer on an in-memory surface: same drawing code, no window, no device.
std::unique_ptr<Backend> makeHeadlessBackend();
/// What the window is opened with.
struct WindowSetup {
  std::string title;
  /// PNG shown as the window's icon; "" for none.
  std::string iconPath;
  /// JSON file that remembers the window's size and place between runs; "" to remember nothing.
  std::string placePath;
  /// A window of just this size (centred, not remembered); 0 x 0 to fit the screen or restore.
  int fixedWidth = 0, fixedHeight = 0;
};

/// The platform's own output, built for one platform or the other. On the desktop, a resizable
/// window with an accelerated renderer (software when none): open(w, h) takes w x h as the
/// content's shape, and the window is as large as that shape allows on the display, or where the
/// player left it; F11 toggles full screen (the window manager's, or, on a desktop without one that
/// does it, the window's own: borderless over its display, then back to its size and place). In a
/// browser, the page's canvas at its device pixels, following its size; setup is not used there.
std::unique_ptr<Backend> makePlatformBackend(WindowSetup setup);

}  // namespace engine
