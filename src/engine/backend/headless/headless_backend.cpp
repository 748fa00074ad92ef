#include <SDL.h>

#include "engine/backend/backend.h"
#include "engine/core/log.h"

namespace engine {

namespace {

class HeadlessBackend : public Backend {
 public:
  // The renderer goes first because it draws into the surface. The checks cover an open that
  // failed halfway or was not called.
  ~HeadlessBackend() override {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }

  bool open(int w, int h) override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
      logLine(std::string("headless surface failed: ") + SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
      logLine(std::string("software renderer failed: ") + SDL_GetError());
      return false;
    }
    return true;
  }

  SDL_Renderer* renderer() const override { return renderer_; }
  void outputSize(int& w, int& h) const override {
    w = surface_ ? surface_->w : 0;
    h = surface_ ? surface_->h : 0;
  }
  void present(const std::vector<PixelRect>&) override { SDL_RenderPresent(renderer_); }
  bool pumpEvents(InputSink&) override { return true; }
  SDL_Surface* canvas() const override { return surface_; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace engine
