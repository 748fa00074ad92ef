#pragma once
// A canvas for drawing tests: an ARGB8888 surface with SDL's software renderer over it and our
// renderer on that, with no resources. Each test reads the surface's pixels back.

#include <SDL.h>

#include <memory>

#include "engine/display/assets.h"
#include "engine/display/renderer.h"

namespace engine::testing {

class SoftwareCanvas {
 public:
  /// A w x h canvas; ok() is false when SDL could not make it.
  SoftwareCanvas(int w, int h)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
        sdl(surface ? SDL_CreateSoftwareRenderer(surface) : nullptr) {
    if (!sdl) return;
    assets = std::make_unique<Assets>("/nonexistent", 1.0);
    renderer = std::make_unique<Renderer>(sdl, *assets);
  }
  ~SoftwareCanvas() {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
  }
  SoftwareCanvas(const SoftwareCanvas&) = delete;
  SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

  /// True when the surface and both renderers exist.
  bool ok() const { return renderer != nullptr; }
  /// The ARGB value at (x, y).
  Uint32 pixel(int x, int y) const {
    return static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
  }

  SDL_Surface* surface;
  SDL_Renderer* sdl;
  std::unique_ptr<Assets> assets;
  std::unique_ptr<Renderer> renderer;
};

}  // namespace engine::testing
