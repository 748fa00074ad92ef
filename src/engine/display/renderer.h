#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/content_area.h"
#include "engine/display/assets.h"
#include "engine/display/damage_tracker.h"
#include "engine/display/region_cache.h"
#include "engine/display/display_object.h"
#include "engine/display/shape_mesh.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_FRect;
struct SDL_Rect;
struct SDL_Color;

namespace engine {

class Circle;
class Group;
class Image;
class ImageTextures;
struct Texels;
class MaskCache;
class Line;
class Rect;
class ScaledCopies;
class RoundedRect;
class Sprite;
class Stage;
class Text;
class TextField;
class TextTextures;
class TintCache;

/// How much of the stage a draw paints.
enum class Redraw {
  Changed,  ///< only the regions where the frame differs from the last one drawn (nothing if none)
  Full,     ///< the whole frame
};

/// Draws a display tree with an SDL_Renderer (a window's, or a software one on a surface), with
/// antialiased shapes (a translucent one blends each pixel once, through a cached coverage mask) and
/// one texture per image file and variant. Each image takes the variant its
/// drawn size needs (Assets::variantFor); once a texture holds a variant's pixels, the decoded copy
/// in Assets is freed.
class Renderer {
 public:
  /// Draws with sdl (not owned) using assets for files and fonts. canvas, when given, answers the
  /// surface a software sdl draws into (or null), which the costly cases then draw into directly.
  Renderer(SDL_Renderer* sdl, Assets& assets, std::function<SDL_Surface*()> canvas = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Draws the stage through letterbox into the target: every pixel (Full), or only the merged
  /// regions where some object looks different from the last frame drawn (Changed; the whole frame
  /// when the target does not keep its pixels between frames, as a GPU's back buffer). True when
  /// anything was drawn, so the frame needs presenting.
  bool drawStage(const Stage& stage, const Letterbox& letterbox, Redraw redraw = Redraw::Changed);
  /// True when the target keeps its pixels between frames (a software surface), so what it holds
  /// is the last frame drawn.
  bool keepsPixels() const { return keepsPixels_; }
  /// Forgets the last frame drawn: the next Changed draw paints everything (a window's pixels lost).
  void invalidate() {
    damage_.invalidate();
    regions_.clear();
  }
  /// The regions the last drawStage painted (the whole output when it drew all of it).
  const std::vector<PixelRect>& paintedRegions() const { return damage_.painted(); }
  /// Regions copied from a recent frame that drew them alike rather than painted, since the start.
  std::size_t regionsCopied() const { return regions_.restored(); }
  /// Draws object (and its children) with content->pixel transform view: the object draws itself.
  void drawObject(const DisplayObject& object, const Affine& view, double parentAlpha);
  /// A group's children, inside its clip box when it has one.
  void drawChildren(const Group& group, const Affine& m, double alpha);
  /// What each built-in kind draws, m mapping its local units to pixels, at opacity alpha.
  void draw(const Image& image, const Affine& m, double alpha);
  void draw(const Sprite& sprite, const Affine& m, double alpha);
  void draw(const Text& text, const Affine& m, double alpha);
  void draw(const Rect& rect, const Affine& m, double alpha);
  void draw(const RoundedRect& rect, const Affine& m, double alpha);
  void draw(const Circle& circle, const Affine& m, double alpha);
  void draw(const Line& line, const Affine& m, double alpha);
  void draw(const TextField& field, const Affine& m, double alpha);
  /// Renders object alone, its whole bounds (also beyond the content area), into a JPEG file at the
  /// display scale, over white. False (and a log line) on failure.
  bool saveJpeg(const DisplayObject& object, const std::string& path);

  SDL_Renderer* sdl() const { return sdl_; }
  /// Number of textures made so far (files plus texts).
  std::size_t textureCount() const;
  /// What the caches have made so far, each a first use that costs more than a later one: a frame
  /// that makes any pays for it (a benchmark tells such frames apart).
  struct Made {
    std::uint64_t images = 0, texts = 0, tints = 0, masks = 0, stretched = 0;
  };
  Made made() const;

 private:
  // Our own blends straight into the software canvas (where SDL's general code is slow).
  // A translucent fill of pixel-aligned r; false when there is no canvas for it.
  bool blendIntoCanvas(const SDL_FRect& r, SDL_Color c, std::uint8_t a);
  // A turned or tinted copy (see drawImage) from the texture's readable pixels; false when there is
  // no canvas for it or SDL's own copy is as fast or smoother.
  bool blendMappedIntoCanvas(SDL_Texture* tex, const Affine& m, double w, double h, double sx, double sy,
                             double sw, double sh, SDL_Color c);
  // A translucent or tinted copy of pixels (a stretched copy, ARGB8888) onto the whole pixels to,
  // as SDL's modulating blit draws it; false when there is no canvas for it or SDL's own blit is as
  // fast.
  bool blendCopyIntoCanvas(const SDL_Surface* pixels, const SDL_Rect& to, SDL_Color c);
  // The part from of texels onto the whole pixels to (of from's size or not) as SDL's blit draws
  // it: its modulating blit at opacity a, or its plain blit where nothing modulates it (one pixel
  // at a time where it has no blitter of its own for the processor, as in a browser, and there in
  // other arithmetic than its x86 one, which this takes); false when there is no canvas for it.
  bool blitIntoCanvas(const Texels& texels, const SDL_Rect& from, const SDL_Rect& to, std::uint8_t a, bool modulated);
  // True when SDL scales this copy itself (an upright copy at another size that no stretched copy
  // stands in for), so that a clip cutting it changes its pixels.
  bool scaledBySdl(SDL_Texture* tex, const Affine& m, double w, double h, double srcW, double srcH) const;
  void drawImage(SDL_Texture* tex, const Affine& m, double w, double h, double sx, double sy,
                 double sw, double sh, Color tint, double alpha);
  // A box shape's fill (unless a fast path already filled it) and stroke, from its outline.
  struct BoxSize {
    double width, height, radius;
  };
  void drawBox(const DisplayObject& o, const Affine& m, double alpha, const BoxSize& box,
               const std::vector<Point>& outline, bool filled);
  // Fast paths: an unrotated rectangle as exact-coverage fills, a circle as a cached disc mask.
  bool fillAxisRect(const Affine& m, double w, double h, Color c, double alpha);
  bool fillDisc(const Affine& m, double r, Color c, double alpha);
  // A translucent box (w x h, corner radius r, in m's units; outline strokePx wide in pixels, or
  // filled when 0) as one blend of a cached mask, so no pixel is covered twice. False when m skews.
  bool drawMask(const Affine& m, double w, double h, double r, double strokePx, Color c, double alpha);
  // The texture an image object draws from and its size: found by the object's address and kept
  // while what decides it (path, drawn size per natural size, grey) stays, so that a frame looks
  // up no image by name. perNatural < 0 chooses the variant by the drawn size w x h instead.
  struct Resolved {
    std::string path;
    double perNatural = 0, w = 0, h = 0;
    bool grey = false;
    SDL_Texture* texture = nullptr;
    int factor = 0, tw = 0, th = 0;
    std::uint64_t seen = 0;
  };
  const Resolved& resolve(const DisplayObject& o, const std::string& path, double perNatural, double w, double h,
                          bool grey);
  SDL_Renderer* sdl_;
  Assets& assets_;
  std::function<SDL_Surface*()> canvas_;
  bool keepsPixels_ = false;
  std::unique_ptr<ImageTextures> images_;
  std::unique_ptr<TextTextures> texts_;
  std::unique_ptr<MaskCache> masks_;
  std::unique_ptr<ScaledCopies> scaled_;
  // Tinted copies of the parts a software canvas draws tinted.
  std::unique_ptr<TintCache> tints_;
  DamageTracker damage_;
  // On a software canvas, regions as painted, for a region that comes back looking as it did.
  RegionCache regions_;
  std::unordered_map<const void*, Resolved> resolved_;
  std::uint64_t stageDraws_ = 0;  // drawStage calls, to forget objects no longer drawn
  std::uint64_t assetsGeneration_ = 0;  // Assets::generation() the texts were written under
};

}  // namespace engine
