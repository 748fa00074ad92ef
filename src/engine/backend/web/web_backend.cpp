// The browser's window: SDL's Emscripten video on the page's canvas, drawn by SDL's software
// renderer (the pixels of the desktop's headless shots), with the desktop's input. The page sizes
// the canvas; the browser drives the frames.

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/backend/backend.h"
#include "engine/backend/sdl/sdl_events.h"
#include "engine/core/log.h"

namespace engine {

namespace {

class WebBackend : public Backend {
 public:
  ~WebBackend() override {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  // w x h is the content's shape; the window is the canvas as the page laid it out, at
  // devicePixelRatio pixels to each CSS pixel, and the game letterboxes in it. SDL's high-DPI mode
  // would make a window of CSS pixels whose software surface fills only a corner of the canvas, so
  // the window is made at the pixel size, and the page's style keeps the canvas's CSS size. It is
  // not resizable: SDL would then size it to the CSS pixels again.
  bool open(int w, int h) override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      logLine(std::string("video failed: ") + SDL_GetError());
      return false;
    }
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS || cssW < 1 || cssH < 1) {
      cssW = w;
      cssH = h;
    }
    const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
    window_ = SDL_CreateWindow("Quobs", 0, 0, static_cast<int>(std::lround(cssW * ratio)),
                               static_cast<int>(std::lround(cssH * ratio)), 0);
    if (!window_) {
      logLine(std::string("canvas window failed: ") + SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) {
      logLine(std::string("renderer failed: ") + SDL_GetError());
      return false;
    }
    SDL_StopTextInput();
    // F11 and the window's place are the browser's business.
    events_ = std::make_unique<SdlEvents>(window_, renderer_, SdlEvents::Hooks{});
    return true;
  }

  SDL_Renderer* renderer() const override { return renderer_; }
  SDL_Window* window() const override { return window_; }
  SDL_Surface* canvas() const override { return SDL_GetWindowSurface(window_); }
  void outputSize(int& w, int& h) const override { SDL_GetRendererOutputSize(renderer_, &w, &h); }
  void present() override { SDL_RenderPresent(renderer_); }
  bool pumpEvents(App& app) override { return events_ ? events_->pump(app) : true; }

  // One pass on each of the browser's animation frames; the frames are the game clock's to count.
  // The call does not return: the page keeps the program (and what main holds) alive.
  void loop(const std::function<double()>& pass) override {
    pass_ = pass;
    emscripten_set_main_loop_arg(
        [](void* self) {
          auto& backend = *static_cast<WebBackend*>(self);
          if (backend.pass_() < 0) emscripten_cancel_main_loop();
        },
        this, 0, 1);
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlEvents> events_;
  std::function<double()> pass_;
};

}  // namespace

std::unique_ptr<Backend> makeWindowBackend(WindowSetup) { return std::make_unique<WebBackend>(); }

}  // namespace engine
