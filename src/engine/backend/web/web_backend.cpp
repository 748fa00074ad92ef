// The browser's canvas: SDL's Emscripten video on the page's canvas, drawn by SDL's software
// renderer and the game's own blends into the window's surface (ARGB8888, as the desktop's
// headless canvas: tools/web/build_libs.sh), and only the regions a frame painted turned into the
// canvas's byte order and put on the canvas (web/canvas_present.js). Keys and text come through SDL as on the
// desktop; the touch, the back button and the page's visibility come from the page's own
// listeners (web/web_input.js) through a queue read once per frame. The canvas is laid out in whole
// device pixels (web/canvas_fit.js) each frame; the browser drives the frames.

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/backend/sdl/sdl_events.h"
#include "engine/core/log.h"
#include "engine/files/documents_store.h"
#include "engine/input/keys.h"
#include "engine/input/window_events.h"

extern "C" {
void quobs_web_listen();
void quobs_web_fit_canvas(double* cssSize);
void quobs_web_leave();
void quobs_web_present(const void* rgba, int w, int h, const engine::PixelRect* rects, int count);
}

namespace engine {

namespace {

// What the page's listeners report, in the order web_input.js numbers it.
enum class PageInput { began, moved, ended, cancelled, back, hidden, shown };

struct PageEvent {
  PageInput kind;
  double x, y;
};

// Filled by the page's listeners between frames, emptied by the next pump.
std::vector<PageEvent>& pageEvents() {
  static std::vector<PageEvent> events;
  return events;
}

constexpr const char* kCanvas = "#canvas";

// The canvas's size in device pixels, laid out for the viewport as it is now; false before it has a
// size.
bool canvasPixels(int& w, int& h) {
  double css[2] = {0, 0};
  quobs_web_fit_canvas(css);
  const double cssW = css[0], cssH = css[1];
  if (cssW < 1 || cssH < 1) return false;
  const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
  w = static_cast<int>(std::lround(cssW * ratio));
  h = static_cast<int>(std::lround(cssH * ratio));
  return true;
}

// Set by the page once a package fetched after the start has put its files in place.
bool filesArrived = false;

class CanvasBackend : public Backend {
 public:
  ~CanvasBackend() override {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  // w x h is the content's shape; the window is the canvas at devicePixelRatio pixels to each CSS
  // pixel, and the game letterboxes in it. SDL's high-DPI mode would make a window of CSS pixels
  // whose software surface fills only a corner of the canvas, so the window is made at the pixel
  // size and follows the canvas's size itself (pump), while canvas_fit.js keeps its CSS size.
  bool open(int w, int h) override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      logLine(std::string("video failed: ") + SDL_GetError());
      return false;
    }
    int pw = w, ph = h;
    canvasPixels(pw, ph);
    window_ = SDL_CreateWindow("Quobs", 0, 0, pw, ph, 0);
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
    // The page's pointer listeners are the touch: SDL's own mouse and touch handlers on the canvas
    // would be a second one.
    emscripten_set_mousedown_callback(kCanvas, nullptr, 0, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, 0, nullptr);
    emscripten_set_mousemove_callback(kCanvas, nullptr, 0, nullptr);
    emscripten_set_touchstart_callback(kCanvas, nullptr, 0, nullptr);
    emscripten_set_touchmove_callback(kCanvas, nullptr, 0, nullptr);
    emscripten_set_touchend_callback(kCanvas, nullptr, 0, nullptr);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, 0, nullptr);
    quobs_web_listen();
    // F11 and the window's place are the browser's business.
    events_ = std::make_unique<SdlEvents>(window_, renderer_, SdlEvents::Hooks{});
    return true;
  }

  SDL_Renderer* renderer() const override { return renderer_; }
  SDL_Window* window() const override { return window_; }
  SDL_Surface* canvas() const override { return SDL_GetWindowSurface(window_); }
  void outputSize(int& w, int& h) const override { SDL_GetRendererOutputSize(renderer_, &w, &h); }
  // A frame the browser's loop drew while a change is being stored is shown once it is stored: the
  // player sees a purchase or a prize only when a reload or a closed tab would keep it. (Frames the
  // automation commands draw, on their virtual clock, show at once: no loop would show them later.)
  void present(const std::vector<PixelRect>& changed) override {
    held_.insert(held_.end(), changed.begin(), changed.end());
    if (inPass_ && documentsStorePending()) {
      presentHeld_ = true;
      return;
    }
    presentHeld_ = false;
    SDL_RenderFlush(renderer_);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface && !held_.empty()) {
      toCanvasOrder(*surface);
      quobs_web_present(rgba_.data(), surface->w, surface->h, held_.data(), static_cast<int>(held_.size()));
    }
    held_.clear();
  }

  bool pumpEvents(InputSink& input) override {
    if (filesArrived) {
      filesArrived = false;
      input.filesArrived();
    }
    if (!events_) return true;
    followCanvasSize();
    std::vector<PageEvent> events;
    events.swap(pageEvents());
    for (const PageEvent& e : events) pageInput(input, e);
    return events_->pump(input);
  }

  // One pass on each of the browser's animation frames; the frames are the game clock's to count.
  // The call does not return: the page keeps the program (and what main holds) alive. When the game
  // ends, the page is left.
  void loop(const std::function<double()>& pass) override {
    pass_ = pass;
    emscripten_set_main_loop_arg(
        [](void* self) {
          auto& backend = *static_cast<CanvasBackend*>(self);
          // Nothing moves on (input waits) until the change is stored; then the held frame shows,
          // whether or not the next pass draws anew.
          if (documentsStorePending()) return;
          if (backend.presentHeld_) backend.present({});
          backend.inPass_ = true;
          const bool more = backend.pass_() >= 0;
          backend.inPass_ = false;
          if (!more) {
            emscripten_cancel_main_loop();
            quobs_web_leave();
          }
        },
        this, 0, 1);
  }

 private:
  // A resized viewport, a turned phone or a new devicePixelRatio (zoom, another screen) gives the
  // canvas another pixel size: the window takes it, and SDL's size event has the frame drawn whole.
  void followCanvasSize() {
    int w = 0, h = 0, now_w = 0, now_h = 0;
    if (!canvasPixels(w, h)) return;
    SDL_GetWindowSize(window_, &now_w, &now_h);
    if (w != now_w || h != now_h) SDL_SetWindowSize(window_, w, h);
  }

  // The held regions' pixels into rgba_, the canvas's bytes (R, G, B, A, opaque) at the surface's
  // size, which the page's ImageData views in place: the surface's ARGB8888 with red and blue
  // swapped, four pixels at a time as the compiler vectorises the row.
  void toCanvasOrder(const SDL_Surface& surface) {
    const std::size_t size = static_cast<std::size_t>(surface.w) * static_cast<std::size_t>(surface.h);
    if (rgba_.size() != size) rgba_.assign(size, 0);
    for (const PixelRect& r : held_) {
      const int x0 = std::max(0, r.x0), x1 = std::min(surface.w, r.x1);
      const int y0 = std::max(0, r.y0), y1 = std::min(surface.h, r.y1);
      for (int y = y0; y < y1; ++y) {
        const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface.pixels) + y * surface.pitch);
        Uint32* out = rgba_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface.w);
        for (int x = x0; x < x1; ++x) {
          const Uint32 p = in[x];
          out[x] = 0xff000000u | (p & 0x0000ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
        }
      }
    }
  }

  void pageInput(InputSink& input, const PageEvent& e) {
    const int x = static_cast<int>(std::lround(e.x)), y = static_cast<int>(std::lround(e.y));
    switch (e.kind) {
      case PageInput::began: events_->touch(input, TouchPhase::Began, x, y); break;
      case PageInput::moved: events_->touch(input, TouchPhase::Moved, x, y); break;
      case PageInput::ended: events_->touch(input, TouchPhase::Ended, x, y); break;
      case PageInput::cancelled: events_->touch(input, TouchPhase::Cancelled, x, y); break;
      case PageInput::back:
        input.key(KeyEvent{"ac back", true});
        input.key(KeyEvent{"ac back", false});
        break;
      // A hidden page is the desktop's minimised window: the game pauses and its sounds wait.
      case PageInput::hidden: input.windowChanged(WindowChange::minimised); break;
      case PageInput::shown:
        input.windowChanged(WindowChange::restored);
        input.invalidateFrame();
        break;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlEvents> events_;
  std::function<double()> pass_;
  bool inPass_ = false;
  bool presentHeld_ = false;
  // What the frames drawn since the canvas was last sent painted.
  std::vector<PixelRect> held_;
  // The canvas's pixels as the page puts them (toCanvasOrder).
  std::vector<Uint32> rgba_;
};

}  // namespace

std::unique_ptr<Backend> makePlatformBackend(WindowSetup) { return std::make_unique<CanvasBackend>(); }

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void quobs_web_input(int kind, double x, double y) {
  if (kind < 0 || kind > static_cast<int>(engine::PageInput::shown)) return;
  engine::pageEvents().push_back({static_cast<engine::PageInput>(kind), x, y});
}

// The page calls this when the later package's files are in place (music, badges, the CJK face):
// what the game found missing before is looked for again from the next frame on.
extern "C" EMSCRIPTEN_KEEPALIVE void quobs_files_arrived() { engine::filesArrived = true; }
