#include "engine/display/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/display/draw_support.h"
#include "engine/display/image.h"
#include "engine/display/image_textures.h"
#include "engine/display/scaled_copies.h"
#include "engine/display/software_blend.h"
#include "engine/display/sprite.h"

namespace engine {

namespace {

// Texture pixels per sheet pixel: taken from the file actually loaded, so a variant that is not an
// exact multiple of the 1x sheet still cuts its frames in the right places.
double sheetFactor(SDL_Texture* tex, const ImageSheet& sheet, double fallback) {
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  return sheet.sheetWidth() > 0 && tw > 0 ? static_cast<double>(tw) / sheet.sheetWidth() : fallback;
}

}  // namespace

void Renderer::draw(const Image& o, const Affine& m, double alpha) {
  // The texture stands for the file, its variant and its colouring (one texture each, kept for the
  // run), so no path is hashed per frame.
  auto look = [&o](const Resolved& r) {
    return Fingerprint()
        .add(static_cast<const void*>(r.texture))
        .add(static_cast<const void*>(o.sheet().get()))
        .add(o.sheet() ? o.frame() : 0);
  };
  Color tint = o.fillColor();
  if (o.grayscale()) {
    // The tint is greyed with the pixels, so a tinted white image shows the grey of its tint.
    const auto l = static_cast<float>(luma(tint.r, tint.g, tint.b));
    tint = {l, l, l, tint.a};
  }
  if (o.sheet()) {
    const SheetFrame* fr = o.sheet()->frame(o.frame());
    if (!fr || fr->width <= 0 || fr->height <= 0) return;
    const Resolved& r = resolve(o, o.path(), std::max(o.width() / fr->width, o.height() / fr->height), 0, 0,
                                o.grayscale());
    if (!r.texture) return;
    const double f = sheetFactor(r.texture, *o.sheet(), r.factor);
    if (damage_.skip(o, m, alpha, look(r), o.width(), o.height(),
                     scaledBySdl(r.texture, m, o.width(), o.height(), fr->width * f, fr->height * f)))
      return;
    drawImage(r.texture, m, o.width(), o.height(), fr->x * f, fr->y * f, fr->width * f, fr->height * f, tint, alpha);
  } else {
    const Resolved& r = resolve(o, o.path(), -1, o.width(), o.height(), o.grayscale());
    if (!r.texture) return;
    if (damage_.skip(o, m, alpha, look(r), o.width(), o.height(), scaledBySdl(r.texture, m, o.width(), o.height(), r.tw, r.th)))
      return;
    drawImage(r.texture, m, o.width(), o.height(), 0, 0, r.tw, r.th, tint, alpha);
  }
}

const Renderer::Resolved& Renderer::resolve(const DisplayObject& o, const std::string& path, double perNatural,
                                            double w, double h, bool grey) {
  Resolved& r = resolved_[&o];
  r.seen = stageDraws_;
  if (r.texture && r.path == path && r.perNatural == perNatural && r.w == w && r.h == h && r.grey == grey) return r;
  r.path = path;
  r.perNatural = perNatural;
  r.w = w;
  r.h = h;
  r.grey = grey;
  r.factor = perNatural < 0 ? assets_.variantForSize(path, w, h) : assets_.variantFor(path, perNatural);
  r.texture = images_->get(path, r.factor, grey);
  r.tw = r.th = 0;
  if (r.texture) SDL_QueryTexture(r.texture, nullptr, nullptr, &r.tw, &r.th);
  return r;
}

void Renderer::draw(const Sprite& o, const Affine& m, double alpha) {
  if (!o.sheet()) return;
  // A sprite draws its frames at their own size.
  const Resolved& r = resolve(o, o.sheet()->path(), 1, 0, 0, false);
  SDL_Texture* tex = r.texture;
  const SheetFrame* fr = o.sheet()->frame(o.sheetFrame());
  if (!tex || !fr) return;
  const double f = sheetFactor(tex, *o.sheet(), r.factor);
  if (damage_.skip(o, m, alpha, Fingerprint().add(static_cast<const void*>(o.sheet().get())).add(o.sheetFrame()), o.width(),
           o.height(), scaledBySdl(tex, m, fr->width, fr->height, fr->width * f, fr->height * f)))
    return;
  drawImage(tex, m, fr->width, fr->height, fr->x * f, fr->y * f, fr->width * f, fr->height * f, o.fillColor(),
            alpha);
}

void Renderer::drawImage(SDL_Texture* tex, const Affine& m, double w, double h, double sx, double sy, double sw,
                         double sh, Color tint, double alpha) {
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  if (tw <= 0 || th <= 0) return;
  const SDL_Color c = toSdl(tint, alpha);
  if (blendMappedIntoCanvas(tex, m, w, h, sx, sy, sw, sh, c)) return;
  const float u0 = static_cast<float>(sx / tw), v0 = static_cast<float>(sy / th);
  const float u1 = static_cast<float>((sx + sw) / tw), v1 = static_cast<float>((sy + sh) / th);
  const double xs[4] = {-w / 2, w / 2, w / 2, -w / 2};
  const double ys[4] = {-h / 2, -h / 2, h / 2, h / 2};
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = {{static_cast<float>(m.mapX(xs[i], ys[i])), static_cast<float>(m.mapY(xs[i], ys[i]))}, c, {us[i], vs[i]}};
  // An upright copy at another size comes from its stretched copy on a software renderer (a GPU
  // stretches as it draws); an upright plain one at its size is SDL's plain blit, placed as SDL
  // places it.
  SDL_Rect from, to;
  if (const SDL_Surface* pixels = keepsPixels_ ? images_->readable(tex) : nullptr;
      pixels && quadAsCopy(v, tw, th, from, to) && to.w > 0 && to.h > 0) {
    if (from.w == to.w && from.h == to.h) {
      const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
      if (plain && blitIntoCanvas(texelsOf(pixels), from, to, 255, false)) return;
    } else if (ScaledCopies::Copy* copy = scaled_->get(tex, pixels, from, to.w, to.h)) {
      if (blendCopyIntoCanvas(copy->pixels, to, c)) return;
      if (SDL_Texture* t = scaled_->textureOf(*copy)) {
        SDL_SetTextureColorMod(t, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t, c.a);
        SDL_RenderCopy(sdl_, t, nullptr, &to);
        return;
      }
    }
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(sdl_, tex, v, 4, idx, 6);
}

bool Renderer::scaledBySdl(SDL_Texture* tex, const Affine& m, double w, double h, double srcW, double srcH) const {
  return scaledCopy(m, w, h, srcW, srcH) && !(keepsPixels_ && images_->readable(tex) && m.a > 0 && m.d > 0);
}

}  // namespace engine
