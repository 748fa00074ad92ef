#include "engine/display/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "engine/display/draw_support.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/image_textures.h"
#include "engine/display/mask_cache.h"
#include "engine/display/scaled_copies.h"
#include "engine/display/shapes.h"
#include "engine/display/sprite.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "engine/display/text_field.h"
#include "engine/display/text_textures.h"
#include "engine/display/tint_cache.h"

namespace engine {

namespace {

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
    : sdl_(sdl),
      assets_(assets),
      canvas_(std::move(canvas)),
      // A software canvas draws turned and tinted copies itself, from pixels it can read.
      images_(std::make_unique<ImageTextures>(sdl, assets, static_cast<bool>(canvas_))),
      texts_(std::make_unique<TextTextures>(sdl, assets)),
      masks_(std::make_unique<MaskCache>(sdl)),
      scaled_(std::make_unique<ScaledCopies>(sdl)),
      tints_(std::make_unique<TintCache>()) {
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  // A software target is a surface that keeps its pixels from frame to frame; a GPU's back buffer
  // after a present holds nothing to build on.
  SDL_RendererInfo info{};
  keepsPixels_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Renderer::~Renderer() = default;

std::size_t Renderer::textureCount() const { return images_->size() + texts_->size(); }

Renderer::Made Renderer::made() const {
  return {images_->size(), texts_->made(), tints_->made(), masks_->made(), scaled_->made()};
}

void Renderer::drawObject(const DisplayObject& o, const Affine& view, double parentAlpha) {
  if (!o.isVisible) return;
  const double alpha = parentAlpha * std::clamp(o.alpha, 0.0, 1.0);
  if (alpha <= 0) return;
  const Affine m = view * Affine::of(o.x, o.y, o.rotation, o.xScale, o.yScale);
  // A kind of the game's own is not asked to draw while recording: it is seen by its place,
  // size, colours and what `tree` shows of it, and drawn whole whenever that changes.
  if (damage_.recording() && !o.notesOwnLook()) {
    Description d;
    o.describe(d);
    damage_.skip(o, m, alpha,
                 Fingerprint().add(d.text.value_or("")).add(d.image.value_or("")).add(d.frame.value_or(-1)), o.width(),
                 o.height(), true);
    return;
  }
  // While a region is painted, a leaf outside it is passed over before it looks anything up (every
  // kind culls by the same box when it draws).
  if (o.children().empty() && damage_.outsideRegion(o, m, o.width(), o.height())) return;
  // Each kind draws itself; new kinds need no change here.
  o.draw(*this, m, alpha);
}

void Renderer::drawChildren(const Group& group, const Affine& m, double alpha) {
  if (damage_.recording()) {
    const auto local = group.localClip();
    const PixelRect outer = damage_.recordClip();
    if (local) damage_.setRecordClip(overlap(outer, clipPixelsOf(*local, m)));
    if (!damage_.recordClip().empty())
      for (const auto& child : group.children()) drawObject(*child, m, alpha);
    damage_.setRecordClip(outer);
    return;
  }
  const ClipScope clip(sdl_, group.localClip(), m);
  if (clip.hidesAll()) return;
  for (const auto& child : group.children()) drawObject(*child, m, alpha);
}

bool Renderer::drawStage(const Stage& stage, const Letterbox& box, Redraw redraw) {
  // Files have arrived since (a face among them): texts are written again, in a frame painted whole.
  // A missing image has no texture and is looked up again each frame anyway.
  if (assets_.generation() != assetsGeneration_) {
    assetsGeneration_ = assets_.generation();
    texts_->clear();
    invalidate();
  }
  const SDL_Color bg = toSdl(stage.background, 1);
  const Affine view{box.scale, 0, 0, box.scale, box.offsetX, box.offsetY};
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  const PixelRect screen{0, 0, w, h};
  // A cheap pass first: every object notes how it looks and where, and nothing is drawn.
  damage_.beginRecording(screen);
  ++stageDraws_;
  drawObject(stage, view, 1);
  const std::uint64_t setting = Fingerprint().add(&bg, sizeof bg).add(&box, sizeof box).add(w).add(h).value();
  const std::vector<PixelRect>& regions = damage_.endRecording(setting, redraw == Redraw::Full, keepsPixels_);
  // Every object drawn was seen in the pass just made; the others are gone or hidden.
  std::erase_if(resolved_, [this](const auto& entry) { return entry.second.seen != stageDraws_; });
  if (regions.empty()) return false;
  if (regions.size() == 1 && regions[0] == screen) {
    SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(sdl_);
    // Culled to the screen as a region is: what waits off it (a panel yet to slide in) has its
    // text written and its image decoded when it first shows, not in the frame that builds it.
    damage_.paintRegion(screen);
    drawObject(stage, view, 1);
    damage_.donePainting();
    return true;
  }
  // Each region alone: copied when it looks as it did in a recent frame (what SDL queued is drawn
  // before the copy), else cleared, then whatever reaches into it drawn in order, clipped to it.
  SDL_Surface* canvas = keepsPixels_ && canvas_ ? canvas_() : nullptr;
  for (const PixelRect& r : regions) {
    const std::vector<PaintItem> items = canvas ? damage_.reaching(r) : std::vector<PaintItem>{};
    if (canvas) {
      SDL_RenderFlush(sdl_);
      if (regions_.restore(r, items, setting, canvas)) continue;
    }
    const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
    SDL_RenderSetClipRect(sdl_, &rect);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(sdl_, &rect);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    damage_.paintRegion(r);
    drawObject(stage, view, 1);
    if (canvas) {
      SDL_RenderFlush(sdl_);
      regions_.keep(r, items, setting, canvas);
    }
  }
  damage_.donePainting();
  SDL_RenderSetClipRect(sdl_, nullptr);
  return true;
}

}  // namespace engine
