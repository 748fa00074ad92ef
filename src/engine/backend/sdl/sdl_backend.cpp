#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <SDL_image.h>

#include "engine/backend/backend.h"
#include "engine/backend/sdl/full_screen_support.h"
#include "engine/backend/sdl/sdl_events.h"
#include "engine/backend/window_placement.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// A GPU the desktop's GL can drive shows up as a DRM render node.
bool hasGpuRenderNode() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

// SDL asks the session bus for the screensaver and the input method. With no bus running, libdbus
// would autolaunch a bus daemon on the X display that outlives the game; a desktop that has a bus
// sets DBUS_SESSION_BUS_ADDRESS or keeps it at $XDG_RUNTIME_DIR/bus, so only the autolaunch is
// ruled out, by an address that cannot exist (a path below /dev/null).
void preventSessionBusAutolaunch() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec)) return;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 0);
}

// A window smaller than this is taken for a mistake, not a choice to restore.
constexpr int kMinRememberedSize = 120;

std::vector<WindowRect> usableAreas() {
  std::vector<WindowRect> out;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
  }
  return out;
}

class WindowBackend : public Backend {
 public:
  explicit WindowBackend(WindowSetup setup) : setup_(std::move(setup)) {}
  ~WindowBackend() override {
    rememberPlace();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  bool open(int w, int h) override {
    preventSessionBusAutolaunch();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      logLine(std::string("video failed: ") + SDL_GetError());
      return false;
    }
    // Hidden until placed, so it never shows at the wrong size.
    window_ = SDL_CreateWindow(setup_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      logLine(std::string("window failed: ") + SDL_GetError());
      return false;
    }
    setIcon();
    const bool fitted = place(w, h, {});
    SDL_ShowWindow(window_);
    // A window manager's borders are known once the window is mapped: a fitted window is fitted
    // again inside them, so its title bar stays on the screen.
    WindowBorders b;
    if (fitted && SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) == 0 &&
        (b.top | b.left | b.bottom | b.right) != 0)
      place(w, h, b);
    // Without a GPU, the "accelerated" renderer is GL on a CPU rasteriser (llvmpipe): some 80 MB
    // and 80 ms to load before the first frame, for frames SDL's software renderer (the one the
    // headless backend and its shots use) draws as well. The window surface then skips GL too.
    // SDL_RENDER_DRIVER, when set, still decides.
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !hasGpuRenderNode()) {
      SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) {
      logLine(std::string("accelerated renderer unavailable, drawing in software: ") + SDL_GetError());
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
      logLine(std::string("renderer failed: ") + SDL_GetError());
      return false;
    }
    SDL_StopTextInput();
    events_ = std::make_unique<SdlEvents>(window_, renderer_,
                                          SdlEvents::Hooks{[this] { toggleFullscreen(); }, [this] { noteWindowedPlace(); }});
    return true;
  }

  SDL_Renderer* renderer() const override { return renderer_; }
  SDL_Window* window() const override { return window_; }
  SDL_Surface* canvas() const override {
    SDL_RendererInfo info{};
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return nullptr;
    return SDL_GetWindowSurface(window_);
  }
  void outputSize(int& w, int& h) const override { SDL_GetRendererOutputSize(renderer_, &w, &h); }
  void present(const std::vector<PixelRect>& changed) override {
    // In software the renderer draws into the window's own surface: only what changed is sent to
    // the display. A GPU's frame is shown whole.
    if (!canvas()) {
      SDL_RenderPresent(renderer_);
      return;
    }
    SDL_RenderFlush(renderer_);
    std::vector<SDL_Rect> rects;
    rects.reserve(changed.size());
    for (const PixelRect& r : changed) rects.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }

  bool pumpEvents(InputSink& input) override { return events_ ? events_->pump(input) : true; }

 private:
  void setIcon() {
    if (setup_.iconPath.empty()) return;
    SDL_Surface* icon = IMG_Load(setup_.iconPath.c_str());
    if (!icon) {
      logLine("window icon " + setup_.iconPath + " not loaded: " + IMG_GetError());
      return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  // Where the player left the window, if that still fits a display (false); else as large as the
  // content's shape allows on the display it opens on, inside borders (true).
  bool place(int contentW, int contentH, const WindowBorders& b) {
    if (setup_.fixedWidth > 0 && setup_.fixedHeight > 0) {
      setup_.placePath.clear();
      SDL_SetWindowSize(window_, setup_.fixedWidth, setup_.fixedHeight);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      return false;
    }
    const auto areas = usableAreas();
    if (!setup_.placePath.empty()) {
      if (auto kept = loadWindowRect(setup_.placePath); kept && fitsOneOf(*kept, b, areas, kMinRememberedSize)) {
        apply(*kept);
        return false;
      }
    }
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect u{0, 0, contentW, contentH};
    if (SDL_GetDisplayUsableBounds(display, &u) != 0) logLine(std::string("usable area unknown: ") + SDL_GetError());
    apply(fitWindow(contentW, contentH, {u.x, u.y, u.w, u.h}, b));
    return true;
  }

  void apply(const WindowRect& r) {
    SDL_SetWindowSize(window_, r.w, r.h);
    SDL_SetWindowPosition(window_, r.x, r.y);
    windowed_ = r;
  }

  void toggleFullscreen() {
    if (ownFullScreen_) {
      // Back to the size and place it had before.
      ownFullScreen_ = false;
      SDL_SetWindowBordered(window_, SDL_TRUE);
      apply(windowed_);
      return;
    }
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full && !desktopDoesFullScreen(window_)) {
      // No window manager to ask: the window itself covers its display, without borders.
      noteWindowedPlace();
      SDL_Rect r;
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &r) != 0) {
        logLine(std::string("full screen failed: ") + SDL_GetError());
        return;
      }
      ownFullScreen_ = true;
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, r.x, r.y);
      SDL_SetWindowSize(window_, r.w, r.h);
      return;
    }
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
      logLine(std::string("full screen failed: ") + SDL_GetError());
  }

  // The place to remember is the plain window's: not full screen, minimised or maximised.
  void noteWindowedPlace() {
    const Uint32 f = SDL_GetWindowFlags(window_);
    if (ownFullScreen_ ||
        (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
      return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  }

  void rememberPlace() {
    if (!window_ || setup_.placePath.empty() || windowed_.w <= 0) return;
    noteWindowedPlace();
    saveWindowRect(setup_.placePath, windowed_);
  }

  WindowSetup setup_;
  WindowRect windowed_;
  // Full screen done by the window itself, where the desktop has no window manager to do it.
  bool ownFullScreen_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlEvents> events_;
};

}  // namespace

std::unique_ptr<Backend> makePlatformBackend(WindowSetup setup) { return std::make_unique<WindowBackend>(std::move(setup)); }

}  // namespace engine
