#include "engine/display/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/shape_mesh.h"
#include "engine/display/shapes.h"
#include "engine/display/software_blend.h"
#include "engine/display/sprite.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "engine/display/text_field.h"
#include "engine/display/text_layout.h"
#include "engine/display/tint_cache.h"

namespace engine {

namespace {

constexpr std::size_t kMaxTextTextures = 512;

SDL_Color toSdl(Color c, double alpha) {
  auto ch = [](double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha)};
}

void drawMesh(SDL_Renderer* sdl, const std::vector<MeshVertex>& mesh, double alpha) {
  if (mesh.empty()) return;
  std::vector<SDL_Vertex> v;
  v.reserve(mesh.size());
  for (const auto& m : mesh) v.push_back({{m.x, m.y}, toSdl(m.color, alpha), {0, 0}});
  SDL_RenderGeometry(sdl, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

double pixelScaleOf(const Affine& m) { return std::sqrt(std::abs(m.a * m.d - m.b * m.c)); }

// Texture pixels per sheet pixel: taken from the file actually loaded, so a variant that is not an
// exact multiple of the 1x sheet still cuts its frames in the right places.
double sheetFactor(SDL_Texture* tex, const ImageSheet& sheet, double fallback) {
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  return sheet.sheetWidth() > 0 && tw > 0 ? static_cast<double>(tw) / sheet.sheetWidth() : fallback;
}

// A clip box's pixels: its corners rounded to the nearest pixel edge.
PixelRect clipPixelsOf(const Bounds& local, const Affine& m) {
  const Bounds px = boxOf(m * Affine::of((local.xMin + local.xMax) / 2, (local.yMin + local.yMax) / 2, 0, 1, 1),
                          local.xMax - local.xMin, local.yMax - local.yMin);
  return {static_cast<int>(std::lround(px.xMin)), static_cast<int>(std::lround(px.yMin)),
          static_cast<int>(std::lround(px.xMax)), static_cast<int>(std::lround(px.yMax))};
}

// Narrows the renderer's clip to a group's clip box (in the group's units, under m) for the group's
// children, and puts the previous clip back when they are drawn. Nested boxes intersect.
class ClipScope {
 public:
  ClipScope(SDL_Renderer* sdl, const std::optional<Bounds>& local, const Affine& m) : sdl_(sdl) {
    if (!local) return;
    active_ = true;
    hadClip_ = SDL_RenderIsClipEnabled(sdl_) == SDL_TRUE;
    SDL_RenderGetClipRect(sdl_, &previous_);
    const PixelRect px = clipPixelsOf(*local, m);
    SDL_Rect box{px.x0, px.y0, px.x1 - px.x0, px.y1 - px.y0};
    SDL_Rect cut = box;
    if (hadClip_ && !SDL_IntersectRect(&previous_, &box, &cut)) cut = {0, 0, 0, 0};
    hidesAll_ = cut.w <= 0 || cut.h <= 0;
    // An empty rectangle would switch clipping off in SDL; nothing is drawn instead.
    if (!hidesAll_) SDL_RenderSetClipRect(sdl_, &cut);
  }
  ~ClipScope() {
    if (!active_ || hidesAll_) return;
    SDL_RenderSetClipRect(sdl_, hadClip_ ? &previous_ : nullptr);
  }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;
  /// True when the box lies wholly outside the clip already in force (or is empty).
  bool hidesAll() const { return hidesAll_; }

 private:
  SDL_Renderer* sdl_;
  bool active_ = false, hadClip_ = false, hidesAll_ = false;
  SDL_Rect previous_{0, 0, 0, 0};
};

}  // namespace

Renderer::Renderer(SDL_Renderer* sdl, Assets& assets, std::function<SDL_Surface*()> canvas)
    : sdl_(sdl), assets_(assets), canvas_(std::move(canvas)), tints_(std::make_unique<TintCache>()) {
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  // A software target is a surface that keeps its pixels from frame to frame; a GPU's back buffer
  // after a present holds nothing to build on.
  SDL_RendererInfo info{};
  keepsPixels_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

namespace {

// The kinds whose drawing calls note their own looks while recording.
bool builtIn(const DisplayObject& o) {
  return dynamic_cast<const Group*>(&o) || dynamic_cast<const Image*>(&o) || dynamic_cast<const Sprite*>(&o) ||
         dynamic_cast<const Text*>(&o) || dynamic_cast<const Rect*>(&o) || dynamic_cast<const Circle*>(&o) ||
         dynamic_cast<const Line*>(&o) || dynamic_cast<const TextField*>(&o);
}

// True when a w x h box drawn under m from srcW x srcH texture pixels is an upright copy at
// another size: SDL's software scaler then samples differently once a clip cuts the copy.
bool scaledCopy(const Affine& m, double w, double h, double srcW, double srcH) {
  if (std::abs(m.b) > 1e-9 || std::abs(m.c) > 1e-9) return false;
  return std::abs(w * std::abs(m.a) - srcW) > 1e-3 || std::abs(h * std::abs(m.d) - srcH) > 1e-3;
}

// Grows each region until every object that must be drawn whole (see PaintItem::whole) and
// reaches into it lies inside it, merging regions as they grow.
std::vector<PixelRect> holdWholeObjects(std::vector<PixelRect> regions, const std::vector<PaintItem>& items,
                                        const PixelRect& screen, std::size_t maxRegions) {
  for (bool grew = true; grew && !regions.empty();) {
    grew = false;
    for (PixelRect& r : regions)
      for (const PaintItem& item : items)
        if (item.whole && !overlap(item.box, r).empty() && hull(item.box, r) != r) {
          r = hull(item.box, r);
          grew = true;
        }
    if (grew) regions = mergeRegions(std::move(regions), screen, maxRegions);
  }
  return regions;
}

}  // namespace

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
  const auto pixels = sourcePixels_.find(tex);
  if (pixels == sourcePixels_.end() || w <= 0 || h <= 0 || sw < 2 || sh < 2) return false;
  // SDL copies an upright, untinted image fast itself, and an upright one at another size (or
  // mirrored) smoothly, which this nearest-pixel path would not match; a turned or tinted one it
  // sets up pixel by pixel through its triangles.
  const bool turned = std::abs(m.b) > 1e-9 || std::abs(m.c) > 1e-9;
  const bool tinted = c.r != 255 || c.g != 255 || c.b != 255;
  if (!turned && (!tinted || m.a <= 0 || m.d <= 0 || scaledCopy(m, w, h, sw, sh))) return false;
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
  const Texels texels = tinted ? tints_->tinted(tex, pixels->second, from, c.r, c.g, c.b) : texelsOf(pixels->second);
  blendMapped(target->surface, target->clip, texels, from, *map, c.a);
  return true;
}

PixelRect Renderer::clipPixels(const Bounds& local, const Affine& m) { return clipPixelsOf(local, m); }

bool Renderer::skip(const DisplayObject& o, const Affine& m, double alpha, Fingerprint look, double w, double h,
                    bool whole) {
  if (!recording_ && !region_) return false;
  // Antialiased rims, mask margins and glyphs reach a little past the box; a stroke half its width.
  const double margin = 3 + std::max(o.strokeWidth(), 0.0) * pixelScaleOf(m);
  const Bounds b = boxOf(m, w, h);
  const PixelRect reach{static_cast<int>(std::floor(b.xMin - margin)), static_cast<int>(std::floor(b.yMin - margin)),
                       static_cast<int>(std::ceil(b.xMax + margin)), static_cast<int>(std::ceil(b.yMax + margin))};
  if (!recording_) return overlap(reach, *region_).empty();
  const PixelRect shown = overlap(reach, recordClip_);
  if (shown.empty()) return true;
  const Color f = o.fillColor(), st = o.strokeColor();
  look.add(o.kindName()).add(m.a).add(m.b).add(m.c).add(m.d).add(m.tx).add(m.ty).add(alpha);
  look.add(&f, sizeof f).add(&st, sizeof st).add(o.strokeWidth()).add(w).add(h);
  look.add(&recordClip_, sizeof recordClip_);
  thisFrame_.push_back({&o, look.value(), shown, whole});
  return true;
}

Renderer::~Renderer() {
  for (auto& [t, s] : sourcePixels_) SDL_FreeSurface(s);
  for (auto& [k, m] : masks_)
    if (m.texture) SDL_DestroyTexture(m.texture);
  for (auto& [k, t] : textures_)
    if (t) SDL_DestroyTexture(t);
  for (auto& [k, t] : texts_)
    if (t) SDL_DestroyTexture(t);
}

namespace {

// Rec. 601 luma, the weights of the usual grey-scale filter.
double luma(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

// A grey-scale copy of s (null when SDL cannot convert it); the caller frees it.
SDL_Surface* greyCopy(SDL_Surface* s) {
  SDL_Surface* grey = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!grey) return nullptr;
  SDL_LockSurface(grey);
  for (int y = 0; y < grey->h; ++y) {
    auto* row = static_cast<Uint8*>(grey->pixels) + y * grey->pitch;
    for (int x = 0; x < grey->w; ++x) {
      Uint8* px = row + 4 * x;
      const auto l = static_cast<Uint8>(std::lround(luma(px[0], px[1], px[2])));
      px[0] = px[1] = px[2] = l;
    }
  }
  SDL_UnlockSurface(grey);
  return grey;
}

}  // namespace

SDL_Texture* Renderer::texture(const std::string& path, int factor, bool grey) {
  if (factor == 0) return nullptr;
  const auto key = std::make_tuple(path, factor, grey);
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second;
  SDL_Texture* tex = nullptr;
  if (SDL_Surface* s = assets_.image(path, factor)) {
    SDL_Surface* shown = grey ? greyCopy(s) : s;
    tex = shown ? SDL_CreateTextureFromSurface(sdl_, shown) : nullptr;
    if (tex) {
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
      // A software canvas draws turned and tinted copies itself, from pixels it can read.
      if (canvas_)
        if (SDL_Surface* readable = SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_ARGB8888, 0))
          sourcePixels_[tex] = readable;
      // The texture (and on a software canvas its readable copy) holds the pixels now; the decoded
      // file goes (the other colouring, if ever drawn, reads the file again).
      assets_.release(path, factor);
    } else {
      logLine("texture failed for " + path + ": " + SDL_GetError());
    }
    if (shown && shown != s) SDL_FreeSurface(shown);
  }
  textures_[key] = tex;
  return tex;
}

SDL_Texture* Renderer::textTexture(const std::string& font, int px, const std::string& text, int wrapPx) {
  const auto key = std::make_tuple(font, px, text, wrapPx);
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second;
  // Texts change often (counters); keep only the most recent ones.
  if (texts_.size() >= kMaxTextTextures) {
    const auto oldest = textOrder_.front();
    textOrder_.erase(textOrder_.begin());
    if (auto o = texts_.find(oldest); o != texts_.end()) {
      if (o->second) SDL_DestroyTexture(o->second);
      texts_.erase(o);
    }
  }
  SDL_Texture* tex = nullptr;
  if (SDL_Surface* s = renderLine(assets_.faces(font, px), text)) {
    tex = SDL_CreateTextureFromSurface(sdl_, s);
    SDL_FreeSurface(s);
    if (tex) {
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    }
  }
  texts_[key] = tex;
  textOrder_.push_back(key);
  return tex;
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
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(sdl_, tex, v, 4, idx, 6);
}

namespace {
struct Span {
  double from, to, coverage;
};

// The pixel columns (or rows) that [a, b] touches: whole ones at full coverage, the partly covered
// ones at their share, which is exact antialiasing for edges parallel to the pixel grid.
int spansOf(double a, double b, Span out[3]) {
  const double fa = std::floor(a);
  if (b <= fa + 1) {
    out[0] = {fa, fa + 1, b - a};
    return 1;
  }
  int n = 0;
  const double ia = std::ceil(a), ib = std::floor(b);
  if (ia > a) out[n++] = {ia - 1, ia, ia - a};
  if (ib > ia) out[n++] = {ia, ib, 1};
  if (b > ib) out[n++] = {ib, ib + 1, b - ib};
  return n;
}
}  // namespace

bool Renderer::fillAxisRect(const Affine& m, double w, double h, Color c, double alpha) {
  // Unrotated, or turned by a quarter: the rectangle's sides stay on the pixel grid.
  const bool straight = std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9;
  const bool quarter = std::abs(m.a) < 1e-9 && std::abs(m.d) < 1e-9;
  if (!straight && !quarter) return false;
  const double xa = m.mapX(-w / 2, -h / 2), xb = m.mapX(w / 2, h / 2);
  const double ya = m.mapY(-w / 2, -h / 2), yb = m.mapY(w / 2, h / 2);
  const double x0 = std::min(xa, xb), x1 = std::max(xa, xb), y0 = std::min(ya, yb), y1 = std::max(ya, yb);
  const SDL_Color base = toSdl(c, alpha);
  if (base.a == 0 || x1 <= x0 || y1 <= y0) return true;
  Span xs[3], ys[3];
  const int nx = spansOf(x0, x1, xs), ny = spansOf(y0, y1, ys);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const double coverage = xs[i].coverage * ys[j].coverage;
      const auto a = static_cast<Uint8>(std::lround(base.a * std::min(1.0, coverage)));
      if (a == 0) continue;
      SDL_SetRenderDrawColor(sdl_, base.r, base.g, base.b, a);
      const SDL_FRect r{static_cast<float>(xs[i].from), static_cast<float>(ys[j].from),
                        static_cast<float>(xs[i].to - xs[i].from), static_cast<float>(ys[j].to - ys[j].from)};
      if (a < 255 && blendIntoCanvas(r, base, a)) continue;
      // Opaque fills need no blending, which makes large backgrounds a plain copy.
      if (a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
      SDL_RenderFillRectF(sdl_, &r);
      if (a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    }
  return true;
}

namespace {

constexpr std::size_t kMaxMasks = 96;
constexpr long kMaxMaskPixels = 8L << 20;

// Sides of a mask's texture: the box with its outline band, a pixel of ramp and room for the phase.
int maskSide(int quarters, int strokeQuarters) {
  return static_cast<int>(std::ceil((quarters + strokeQuarters) / 4.0)) + 2 + (strokeQuarters > 0 ? 2 : 0);
}

bool translucent(Color c, double alpha) { return toSdl(c, alpha).a < 255; }

}  // namespace

namespace {

// The larger of two crosses through the centre of pixels (w x h, row pitch in words) whose alpha is
// the centre's: the centre row's run grown up and down, or the centre column's grown sideways.
void innerRect(const Uint32* px, int pitch, int w, int h, int& ox, int& oy, int& ow, int& oh) {
  ox = oy = ow = oh = 0;
  const int cx = w / 2, cy = h / 2;
  const Uint32 v = px[cy * pitch + cx] >> 24;
  auto same = [&](int x, int y) { return (px[y * pitch + x] >> 24) == v; };
  auto rowSame = [&](int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x)
      if (!same(x, y)) return false;
    return true;
  };
  auto colSame = [&](int x, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      if (!same(x, y)) return false;
    return true;
  };
  int x0 = cx, x1 = cx + 1;
  while (x0 > 0 && same(x0 - 1, cy)) --x0;
  while (x1 < w && same(x1, cy)) ++x1;
  int y0 = cy, y1 = cy + 1;
  while (y0 > 0 && rowSame(y0 - 1, x0, x1)) --y0;
  while (y1 < h && rowSame(y1, x0, x1)) ++y1;
  int by0 = cy, by1 = cy + 1;
  while (by0 > 0 && same(cx, by0 - 1)) --by0;
  while (by1 < h && same(cx, by1)) ++by1;
  int bx0 = cx, bx1 = cx + 1;
  while (bx0 > 0 && colSame(bx0 - 1, by0, by1)) --bx0;
  while (bx1 < w && colSame(bx1, by0, by1)) ++bx1;
  if ((x1 - x0) * (y1 - y0) >= (bx1 - bx0) * (by1 - by0)) {
    ox = x0, oy = y0, ow = x1 - x0, oh = y1 - y0;
  } else {
    ox = bx0, oy = by0, ow = bx1 - bx0, oh = by1 - by0;
  }
  if (v != 0 && v != 255) ow = oh = 0;
}

}  // namespace

const Renderer::Mask& Renderer::maskTexture(const MaskKey& key) {
  auto it = masks_.find(key);
  if (it != masks_.end()) return it->second;
  const int w = maskSide(key.w, key.stroke) * key.density, h = maskSide(key.h, key.stroke) * key.density;
  // Shapes that grow or shrink make a mask per frame; the oldest masks go first.
  while (!maskOrder_.empty() && (masks_.size() >= kMaxMasks || maskPixels_ + long{w} * h > kMaxMaskPixels)) {
    const MaskKey oldest = maskOrder_.front();
    maskOrder_.erase(maskOrder_.begin());
    if (auto o = masks_.find(oldest); o != masks_.end()) {
      if (o->second.texture) {
        int ow = 0, oh = 0;
        SDL_QueryTexture(o->second.texture, nullptr, nullptr, &ow, &oh);
        maskPixels_ -= long{ow} * oh;
        SDL_DestroyTexture(o->second.texture);
      }
      masks_.erase(o);
    }
  }
  Mask mask;
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {
    const PixelBox box{key.w / 8.0, key.h / 8.0, key.rx / 4.0, key.ry / 4.0, key.stroke / 4.0};
    // Measured in screen pixels, so a denser mask keeps a one-pixel ramp on screen.
    const double k = 1.0 / key.density;
    const double cx = w * k / 2 + key.phaseX / 4.0, cy = h * k / 2 + key.phaseY / 4.0;
    auto* px = static_cast<Uint32*>(s->pixels);
    const int pitch = s->pitch / 4;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double cov = boxCoverage(box, (x + 0.5) * k - cx, (y + 0.5) * k - cy);
        px[y * pitch + x] = (static_cast<Uint32>(std::lround(cov * 255)) << 24) | 0x00FFFFFF;
      }
    if (key.density == 1) innerRect(px, pitch, w, h, mask.innerX, mask.innerY, mask.innerW, mask.innerH);
    mask.innerFull = mask.innerW > 0 && (px[mask.innerY * pitch + mask.innerX] >> 24) == 255;
    mask.texture = SDL_CreateTextureFromSurface(sdl_, s);
    SDL_FreeSurface(s);
    if (mask.texture) {
      SDL_SetTextureBlendMode(mask.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(mask.texture, SDL_ScaleModeLinear);
      maskPixels_ += long{w} * h;
    }
  }
  maskOrder_.push_back(key);
  return masks_[key] = mask;
}

bool Renderer::fillDisc(const Affine& m, double r, Color c, double alpha) {
  const double rx = r * std::hypot(m.a, m.b), ry = r * std::hypot(m.c, m.d);
  // A disc stays a disc under rotation only with equal scales; an unrotated ellipse is a stretched disc.
  const bool axis = std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9;
  if (!axis && std::abs(rx - ry) > 0.01 * std::max(rx, ry)) return false;
  if (rx <= 0 || ry <= 0) return true;
  const int diameter = std::max(1, static_cast<int>(std::lround(2 * std::max(rx, ry))));
  SDL_Texture* tex = maskTexture({diameter * 4, diameter * 4, diameter * 2, diameter * 2, 0, 0, 0, 1}).texture;
  if (!tex) return false;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  const SDL_Color col = toSdl(c, alpha);
  SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(tex, col.a);
  // The texture has a margin around the disc; scale it with the disc.
  const double sx = 2 * rx / diameter, sy = 2 * ry / diameter;
  const double w = tw * sx, h = th * sy;
  const SDL_FRect dst{static_cast<float>(m.tx - w / 2), static_cast<float>(m.ty - h / 2), static_cast<float>(w),
                      static_cast<float>(h)};
  SDL_RenderCopyF(sdl_, tex, nullptr, &dst);
  return true;
}

bool Renderer::drawMask(const Affine& m, double w, double h, double r, double strokePx, Color c, double alpha) {
  const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  if (sx <= 0 || sy <= 0 || w <= 0 || h <= 0) return true;
  // A skewed box is no rotated box; the caller falls back to its mesh.
  if (std::abs(m.a * m.c + m.b * m.d) > 1e-6 * sx * sy) return false;
  const SDL_Color col = toSdl(c, alpha);
  if (col.a == 0) return true;
  double pw = w * sx, ph = h * sy, prx = r * sx, pry = r * sy;
  // Boxes are symmetric, so a turn counts modulo a half turn, and a quarter turn swaps the sides.
  double deg = std::remainder(std::atan2(m.b, m.a) * 180 / 3.14159265358979323846, 180.0);
  if (std::abs(std::abs(deg) - 90) < 1e-6) {
    std::swap(pw, ph);
    std::swap(prx, pry);
    deg = 0;
  }
  const bool straight = std::abs(deg) < 1e-6;
  auto quarters = [](double v) { return static_cast<int>(std::lround(v * 4)); };
  // Turned masks are drawn by nearest sampling: twice as dense, their ramp still shades the rim.
  MaskKey key{quarters(pw), quarters(ph), quarters(prx), quarters(pry), quarters(strokePx), 0, 0, straight ? 1 : 2};
  if (key.w <= 0 || key.h <= 0) return true;
  const int tw = maskSide(key.w, key.stroke), th = maskSide(key.h, key.stroke);
  const double left = m.tx - tw / 2.0, top = m.ty - th / 2.0;
  // Unturned, the mask lands on whole pixels with the sub-pixel position drawn into it: a plain
  // blend, no resampling.
  const int li = static_cast<int>(std::lround(left)), ti = static_cast<int>(std::lround(top));
  if (straight) {
    key.phaseX = quarters(left - li);
    key.phaseY = quarters(top - ti);
  }
  const Mask& mask = maskTexture(key);
  SDL_Texture* tex = mask.texture;
  if (!tex) return false;
  if (!straight) {
    // Turned: one textured quad, its colour in the vertices.
    const double hw = tw / 2.0 / sx, hh = th / 2.0 / sy;
    const double xs[4] = {-hw, hw, hw, -hw}, ys[4] = {-hh, -hh, hh, hh};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
      v[i] = {{static_cast<float>(m.mapX(xs[i], ys[i])), static_cast<float>(m.mapY(xs[i], ys[i]))}, col,
              {us[i], vs[i]}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_RenderGeometry(sdl_, tex, v, 4, idx, 6);
    return true;
  }
  // Blending a modulated texture costs several times a plain fill, so the uniform inside is
  // filled (or, inside an outline, skipped) and only the rim around it comes from the mask.
  SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(tex, col.a);
  auto copy = [&](int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    const SDL_Rect src{x, y, w, h}, dst{li + x, ti + y, w, h};
    SDL_RenderCopy(sdl_, tex, &src, &dst);
  };
  const int ix = mask.innerX, iy = mask.innerY, iw = mask.innerW, ih = mask.innerH;
  if (iw <= 0 || ih <= 0) {
    copy(0, 0, tw, th);
    return true;
  }
  copy(0, 0, tw, iy);
  copy(0, iy + ih, tw, th - iy - ih);
  copy(0, iy, ix, ih);
  copy(ix + iw, iy, tw - ix - iw, ih);
  if (mask.innerFull) {
    SDL_SetRenderDrawColor(sdl_, col.r, col.g, col.b, col.a);
    const SDL_Rect inner{li + ix, ti + iy, iw, ih};
    SDL_RenderFillRect(sdl_, &inner);
  }
  return true;
}

void Renderer::drawObject(const DisplayObject& o, const Affine& view, double parentAlpha) {
  if (!o.isVisible) return;
  const double alpha = parentAlpha * std::clamp(o.alpha, 0.0, 1.0);
  if (alpha <= 0) return;
  const Affine m = view * Affine::of(o.x, o.y, o.rotation, o.xScale, o.yScale);
  // A kind of the game's own is not asked to draw while recording: it is seen by its place,
  // size, colours and what `tree` shows of it, and drawn whole whenever that changes.
  if (recording_ && !builtIn(o)) {
    Description d;
    o.describe(d);
    skip(o, m, alpha, Fingerprint().add(d.text.value_or("")).add(d.image.value_or("")).add(d.frame.value_or(-1)),
         o.width(), o.height(), true);
    return;
  }
  // Each kind draws itself; new kinds need no change here.
  o.draw(*this, m, alpha);
}

void Renderer::drawChildren(const Group& group, const Affine& m, double alpha) {
  if (recording_) {
    const auto local = group.localClip();
    const PixelRect outer = recordClip_;
    if (local) recordClip_ = overlap(recordClip_, clipPixelsOf(*local, m));
    if (!recordClip_.empty())
      for (const auto& child : group.children()) drawObject(*child, m, alpha);
    recordClip_ = outer;
    return;
  }
  const ClipScope clip(sdl_, group.localClip(), m);
  if (clip.hidesAll()) return;
  for (const auto& child : group.children()) drawObject(*child, m, alpha);
}

void Renderer::draw(const Image& o, const Affine& m, double alpha) {
  const Fingerprint look =
      Fingerprint().add(o.path()).add(static_cast<const void*>(o.sheet().get())).add(o.sheet() ? o.frame() : 0).add(o.grayscale());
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
    if (skip(o, m, alpha, look, o.width(), o.height(), scaledCopy(m, o.width(), o.height(), fr->width * f, fr->height * f)))
      return;
    drawImage(r.texture, m, o.width(), o.height(), fr->x * f, fr->y * f, fr->width * f, fr->height * f, tint, alpha);
  } else {
    const Resolved& r = resolve(o, o.path(), -1, o.width(), o.height(), o.grayscale());
    if (!r.texture) return;
    if (skip(o, m, alpha, look, o.width(), o.height(), scaledCopy(m, o.width(), o.height(), r.tw, r.th))) return;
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
  r.texture = texture(path, r.factor, grey);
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
  if (skip(o, m, alpha, Fingerprint().add(static_cast<const void*>(o.sheet().get())).add(o.sheetFrame()), o.width(),
           o.height(), scaledCopy(m, fr->width, fr->height, fr->width * f, fr->height * f)))
    return;
  drawImage(tex, m, fr->width, fr->height, fr->x * f, fr->y * f, fr->width * f, fr->height * f, o.fillColor(),
            alpha);
}

void Renderer::draw(const Text& o, const Affine& m, double alpha) {
  if (skip(o, m, alpha,
           Fingerprint().add(o.text()).add(o.font()).add(o.size()).add(o.wrapWidth()).add(static_cast<int>(o.align())),
           o.width(), o.height(), scaledCopy(m, 1, 1, assets_.scale(), assets_.scale())))
    return;
  const double scale = assets_.scale();
  const int px = static_cast<int>(std::lround(o.size() * scale));
  const Faces faces = assets_.faces(o.font(), px);
  TTF_Font* f = faces.own;
  if (!f || o.text().empty()) return;
  const auto lines = layoutLines(faces, o.text(), o.wrapWidth() > 0 ? static_cast<int>(o.wrapWidth() * scale) : 0);
  const double boxW = o.width(), boxH = o.height();
  const double skip = TTF_FontLineSkip(f) / scale;
  double top = -boxH / 2;
  for (const auto& line : lines) {
    if (!line.empty()) {
      if (SDL_Texture* tex = textTexture(o.font(), px, line, 0)) {
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        const double lw = tw / scale, lh = th / scale;
        double left = -boxW / 2;
        if (o.align() == Align::Center) left = -lw / 2;
        else if (o.align() == Align::Right) left = boxW / 2 - lw;
        const Affine lm = m * Affine::of(left + lw / 2, top + lh / 2, 0, 1, 1);
        drawImage(tex, lm, lw, lh, 0, 0, tw, th, o.fillColor(), alpha);
      }
    }
    top += skip;
  }
}

void Renderer::draw(const Rect& o, const Affine& m, double alpha) {
  if (skip(o, m, alpha, Fingerprint(), o.width(), o.height())) return;
  const bool filled = fillAxisRect(m, o.width(), o.height(), o.fillColor(), alpha);
  drawBox(o, m, alpha, {o.width(), o.height(), 0}, rectOutline(o.width(), o.height()), filled);
}

void Renderer::draw(const RoundedRect& o, const Affine& m, double alpha) {
  if (skip(o, m, alpha, Fingerprint().add(o.radius()), o.width(), o.height())) return;
  const double ps = pixelScaleOf(m);
  const double r = std::clamp(o.radius(), 0.0, std::min(o.width(), o.height()) / 2);
  drawBox(o, m, alpha, {o.width(), o.height(), r},
          roundedRectOutline(o.width(), o.height(), o.radius(), std::max(2, segmentsFor(o.radius() * ps) / 4)), false);
}

void Renderer::draw(const Circle& o, const Affine& m, double alpha) {
  if (skip(o, m, alpha, Fingerprint().add(o.radius()), o.width(), o.height(), scaledCopy(m, 1, 1, 0, 0))) return;
  // A circle is a square with corners of its radius.
  const double r = o.radius();
  const bool filled = fillDisc(m, r, o.fillColor(), alpha);
  drawBox(o, m, alpha, {2 * r, 2 * r, r}, circleOutline(r, segmentsFor(r * pixelScaleOf(m))), filled);
}

void Renderer::drawBox(const DisplayObject& o, const Affine& m, double alpha, const BoxSize& box,
                       const std::vector<Point>& outline, bool filled) {
  const double ps = pixelScaleOf(m);
  std::vector<MeshVertex> mesh;
  const auto px = transformed(outline, m);
  // A translucent mesh would blend twice where its triangles meet; those draw as one mask.
  if (!filled && translucent(o.fillColor(), alpha))
    filled = drawMask(m, box.width, box.height, box.radius, 0, o.fillColor(), alpha);
  if (!filled) {
    fillConvex(px, o.fillColor(), mesh);
    drawMesh(sdl_, mesh, alpha);
    mesh.clear();
  }
  if (o.strokeWidth() > 0) {
    // Hairlines keep a one-pixel band at a fainter colour, as the mesh does.
    const double sw = o.strokeWidth() * ps;
    Color sc = o.strokeColor();
    if (sw < 1) sc.a *= static_cast<float>(sw);
    if (!translucent(sc, alpha) || !drawMask(m, box.width, box.height, box.radius, std::max(sw, 1.0), sc, alpha)) {
      strokeClosed(px, sw, o.strokeColor(), mesh);
      drawMesh(sdl_, mesh, alpha);
    }
  }
}

void Renderer::draw(const Line& o, const Affine& m, double alpha) {
  if (skip(o, m, alpha, Fingerprint().add(o.dx1()).add(o.dy1()), o.width(), o.height()))
    return;
  const double ps = pixelScaleOf(m);
  std::vector<MeshVertex> mesh;
  const double len = std::hypot(o.dx1() * 2, o.dy1() * 2);
  if (len <= 0) return;
  const double w = std::max(o.strokeWidth(), 0.0);
  const double ang = std::atan2(o.dy2() - o.dy1(), o.dx2() - o.dx1()) * 180 / 3.14159265358979323846;
  const Affine lm = m * Affine::of(0, 0, ang, 1, 1);
  Color c = o.strokeColor();
  if (fillAxisRect(lm, len, w, c, alpha)) return;
  // A line thinner than a pixel keeps its one-pixel feather at reduced strength.
  const double across = w * std::hypot(lm.c, lm.d);
  double shownW = w;
  if (across < 1) {
    c.a *= static_cast<float>(across);
    shownW = across > 0 ? w / across : 1 / ps;
  }
  if (translucent(c, alpha) && drawMask(lm, len, shownW, 0, 0, c, alpha)) return;
  fillConvex(transformed(rectOutline(len, shownW), lm), c, mesh);
  drawMesh(sdl_, mesh, alpha);
}

void Renderer::draw(const TextField& o, const Affine& m, double alpha) {
  if (skip(o, m, alpha,
           Fingerprint()
               .add(o.text())
               .add(o.composition())
               .add(o.placeholder())
               .add(o.font())
               .add(o.size())
               .add(o.hasFocus())
               .add(o.hasBackground())
               .add(o.centred()),
           o.width(), o.height(), scaledCopy(m, 1, 1, assets_.scale(), assets_.scale())))
    return;
  const double ps = pixelScaleOf(m);
  std::vector<MeshVertex> mesh;
  const auto box = transformed(rectOutline(o.width(), o.height()), m);
  if (o.hasBackground()) fillConvex(box, Color{1, 1, 1, 1}, mesh);
  if (o.hasBackground() || o.hasFocus()) {
    strokeClosed(box, std::max(1.0, ps), o.hasFocus() ? Color{0.2f, 0.45f, 0.9f, 1} : Color{0.6f, 0.6f, 0.6f, 1},
                 mesh);
  }
  drawMesh(sdl_, mesh, alpha);
  // An input method's composition shows after the text, underlined, until it is committed.
  const std::string full = o.text() + o.composition();
  const bool empty = full.empty();
  const std::string& shown = empty ? o.placeholder() : full;
  double composedFrom = 0;  // where the composition starts, in the field's units
  const double scale = assets_.scale();
  const int px = static_cast<int>(std::lround(o.size() * scale));
  double textRight = o.centred() ? 0 : -o.width() / 2 + 4;
  if (!shown.empty()) {
    if (SDL_Texture* tex = textTexture(o.font(), px, shown, 0)) {
      int tw = 0, th = 0;
      SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
      const double lw = tw / scale, lh = th / scale;
      // Long text keeps its end in view, as a one-line field scrolls.
      const double room = o.width() - 8;
      double srcX = 0, shownW = lw;
      if (lw > room) {
        srcX = (lw - room) * scale;
        shownW = room;
      }
      const double left = o.centred() ? -shownW / 2 : -o.width() / 2 + 4;
      const Affine lm = m * Affine::of(left + shownW / 2, 0, 0, 1, 1);
      const Color c = empty ? Color{0.6f, 0.6f, 0.6f, 1} : o.fillColor();
      drawImage(tex, lm, shownW, lh, srcX, 0, shownW * scale, th, c, alpha);
      if (!empty) textRight = left + shownW;
      if (!o.composition().empty()) {
        int cw = 0;
        if (!o.text().empty())
          if (SDL_Texture* before = textTexture(o.font(), px, o.text(), 0))
            SDL_QueryTexture(before, nullptr, nullptr, &cw, nullptr);
        composedFrom = left + std::max(0.0, (cw - srcX) / scale);
      }
    }
  }
  if (!o.composition().empty() && textRight > composedFrom) {
    std::vector<MeshVertex> underline;
    const double w = textRight - composedFrom;
    fillConvex(transformed(rectOutline(w, 1), m * Affine::of(composedFrom + w / 2, o.size() / 2, 0, 1, 1)),
               o.fillColor(), underline);
    drawMesh(sdl_, underline, alpha);
  }
  if (o.hasFocus()) {
    std::vector<MeshVertex> caret;
    fillConvex(transformed(rectOutline(1, o.size()), m * Affine::of(textRight + 1, 0, 0, 1, 1)), o.fillColor(),
               caret);
    drawMesh(sdl_, caret, alpha);
  }
}

namespace {
// More regions than this are drawn as their joint box: each costs a walk of the tree.
constexpr std::size_t kMaxRegions = 6;
}  // namespace

bool Renderer::drawStage(const Stage& stage, const Letterbox& box, Redraw redraw) {
  const SDL_Color bg = toSdl(stage.background, 1);
  const Affine view{box.scale, 0, 0, box.scale, box.offsetX, box.offsetY};
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  const PixelRect screen{0, 0, w, h};
  // A cheap pass first: every object notes how it looks and where, and nothing is drawn.
  thisFrame_.clear();
  recording_ = true;
  recordClip_ = screen;
  ++stageDraws_;
  drawObject(stage, view, 1);
  recording_ = false;
  // Every object drawn was seen in the pass just made; the others are gone or hidden.
  std::erase_if(resolved_, [this](const auto& entry) { return entry.second.seen != stageDraws_; });
  const std::uint64_t setting = Fingerprint().add(&bg, sizeof bg).add(&box, sizeof box).add(w).add(h).value();
  const bool whole = redraw == Redraw::Full || !haveFrame_ || setting != lastSetting_;
  std::vector<PixelRect> regions;
  if (whole) regions = {screen};
  else regions = holdWholeObjects(mergeRegions(damageBetween(lastFrame_, thisFrame_), screen, kMaxRegions), thisFrame_,
                                  screen, kMaxRegions);
  // Without kept pixels, any change means the whole frame.
  if (!keepsPixels_ && !regions.empty()) regions = {screen};
  std::swap(lastFrame_, thisFrame_);
  lastSetting_ = setting;
  haveFrame_ = true;
  painted_ = regions;
  if (regions.empty()) return false;
  if (regions.size() == 1 && regions[0] == screen) {
    SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(sdl_);
    drawObject(stage, view, 1);
    return true;
  }
  // Each region alone: cleared, then whatever reaches into it drawn in order, clipped to it.
  for (const PixelRect& r : regions) {
    const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
    SDL_RenderSetClipRect(sdl_, &rect);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(sdl_, &rect);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    region_ = r;
    drawObject(stage, view, 1);
  }
  region_.reset();
  SDL_RenderSetClipRect(sdl_, nullptr);
  return true;
}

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
