#include <SDL.h>

#include <cmath>
#include <optional>

#include "engine/display/draw_support.h"
#include "engine/display/image_textures.h"
#include "engine/display/renderer.h"
#include "engine/display/scaled_copies.h"
#include "engine/display/software_blend.h"
#include "engine/display/tint_cache.h"

namespace engine {

namespace {

// The software canvas our own blends draw straight into, and the clip in force there.
struct BlendTarget {
  SDL_Surface* surface;
  SDL_Rect clip;
};

// Only the screen itself (not a texture being rendered to), and only pixels our blends know:
// whatever they cannot draw SDL draws, so nothing is ever dropped. What SDL queued is drawn first.
std::optional<BlendTarget> blendTarget(SDL_Renderer* sdl, const std::function<SDL_Surface*()>& canvas) {
  if (!canvas || SDL_GetRenderTarget(sdl)) return std::nullopt;
  SDL_Surface* surface = canvas();
  if (!blendsInto(surface)) return std::nullopt;
  SDL_RenderFlush(sdl);
  BlendTarget target{surface, {0, 0, surface->w, surface->h}};
  if (SDL_RenderIsClipEnabled(sdl)) SDL_RenderGetClipRect(sdl, &target.clip);
  return target;
}

}  // namespace

bool Renderer::blendIntoCanvas(const SDL_FRect& r, SDL_Color c, Uint8 a) {
  const auto target = blendTarget(sdl_, canvas_);
  if (!target) return false;
  const SDL_Rect rect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
  blendFill(target->surface, rect, target->clip, c.r, c.g, c.b, a);
  return true;
}

bool Renderer::blendMappedIntoCanvas(SDL_Texture* tex, const Affine& m, double w, double h, double sx, double sy,
                                     double sw, double sh, SDL_Color c) {
  const SDL_Surface* pixels = images_->readable(tex);
  if (!pixels || w <= 0 || h <= 0 || sw < 2 || sh < 2) return false;
  // SDL copies an upright one at another size (or mirrored) smoothly, which this nearest-pixel path
  // would not match, and an upright plain one as a blit of its own placing (drawImage); a turned
  // one it sets up pixel by pixel through its triangles, and a tinted or translucent one through
  // its general modulating blit, pixel by pixel too (the same arithmetic as blendMapped's).
  const bool turned = std::abs(m.b) > 1e-9 || std::abs(m.c) > 1e-9;
  const bool tinted = c.r != 255 || c.g != 255 || c.b != 255;
  const bool modulated = tinted || c.a != 255;
  if (!turned && (!modulated || m.a <= 0 || m.d <= 0 || scaledCopy(m, w, h, sw, sh))) return false;
  const auto target = blendTarget(sdl_, canvas_);
  if (!target) return false;
  // SDL places a copy at its corners cut to whole pixels (toward zero), as here.
  auto corner = [&](double x, double y) {
    return SDL_Point{static_cast<int>(static_cast<float>(m.mapX(x, y))), static_cast<int>(static_cast<float>(m.mapY(x, y)))};
  };
  const SDL_Point corners[4] = {corner(-w / 2, -h / 2), corner(w / 2, -h / 2), corner(w / 2, h / 2), corner(-w / 2, h / 2)};
  const SDL_Rect from{static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)),
                      static_cast<int>(std::lround(sw)), static_cast<int>(std::lround(sh))};
  const std::optional<TexelMap> map = copyMap(corners, from, turned);
  // Cut to nothing, as SDL's flat triangles.
  if (!map) return true;
  const Texels texels = tinted ? tints_->tinted(tex, pixels, from, c.r, c.g, c.b) : texelsOf(pixels);
  blendMapped(target->surface, target->clip, texels, from, *map, c.a);
  return true;
}

bool Renderer::blendCopyIntoCanvas(const SDL_Surface* pixels, const SDL_Rect& to, SDL_Color c) {
  // A tinted copy is tinted once per colour, and the tints go with the copy.
  const bool tinted = c.r != 255 || c.g != 255 || c.b != 255;
  const Texels texels = tinted ? scaled_->tinted(pixels, c.r, c.g, c.b) : texelsOf(pixels);
  return texels.pixels && blitIntoCanvas(texels, texels.area, to, c.a, tinted || c.a != 255);
}

bool Renderer::blitIntoCanvas(const Texels& texels, const SDL_Rect& from, const SDL_Rect& to, Uint8 a, bool modulated) {
  const auto target = blendTarget(sdl_, canvas_);
  if (!target) return false;
  const SDL_Point corners[4] = {{to.x, to.y}, {to.x + to.w, to.y}, {to.x + to.w, to.y + to.h}, {to.x, to.y + to.h}};
  if (const std::optional<TexelMap> map = copyMap(corners, from, false))
    blendMapped(target->surface, target->clip, texels, from, *map, a, modulated ? RowBlend::exact : RowBlend::plainBlit);
  return true;
}

}  // namespace engine
