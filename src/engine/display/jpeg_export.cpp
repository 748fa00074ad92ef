#include "engine/display/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/display/group.h"

namespace engine {

namespace {

// Larger than any share image at the highest display scale; past it a texture may not be made.
constexpr int kMaxJpegSide = 4096;

}  // namespace

bool Renderer::saveJpeg(const DisplayObject& object, const std::string& path) {
  // The whole object, even where it reaches past the screen: a share image is wider than a
  // narrow phone's content area.
  const Bounds b = object.contentBounds();
  const double s = assets_.scale();
  const int w = static_cast<int>(std::ceil((b.xMax - b.xMin) * s));
  const int h = static_cast<int>(std::ceil((b.yMax - b.yMin) * s));
  if (w <= 0 || h <= 0) {
    logLine("nothing to save in " + path);
    return false;
  }
  if (w > kMaxJpegSide || h > kMaxJpegSide) {
    logLine("too large to save in " + path);
    return false;
  }
  SDL_Texture* target = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) {
    logLine(std::string("save failed: ") + SDL_GetError());
    return false;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
  SDL_SetRenderTarget(sdl_, target);
  SDL_SetRenderDrawColor(sdl_, 255, 255, 255, 255);
  SDL_RenderClear(sdl_);
  const Affine toPixels{s, 0, 0, s, -b.xMin * s, -b.yMin * s};
  const Affine parent = object.parent() ? object.parent()->contentTransform() : Affine{};
  drawObject(object, toPixels * parent, 1);
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  bool ok = surf && SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, surf->pixels, surf->pitch) == 0;
  SDL_SetRenderTarget(sdl_, previous);
  SDL_DestroyTexture(target);
  if (ok) ok = IMG_SaveJPG(surf, path.c_str(), 90) == 0;
  if (!ok) logLine("could not write JPEG " + path + ": " + SDL_GetError());
  if (surf) SDL_FreeSurface(surf);
  return ok;
}

}  // namespace engine
