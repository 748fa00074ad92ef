#pragma once
// Coverage masks of boxes (rectangles, rounded or not, filled or outlined), made once and blended
// often, so a translucent shape covers each pixel once.

#include <SDL.h>

#include <compare>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace engine {

/// A coverage mask: a box (w x h, corner radii rx, ry, outline width stroke, 0 to fill) in quarter
/// pixels, its centre moved by phase quarter pixels off the texture's middle, with density texture
/// pixels per screen pixel.
struct MaskKey {
  int w, h, rx, ry, stroke, phaseX, phaseY, density;
  auto operator<=>(const MaskKey&) const = default;
};

/// What of a mask is kept. A copy that lands on whole pixels fills (or, inside an outline, skips)
/// the uniform inner rectangle and blends only the rim around it, so only the rim's pixels need
/// keeping: a large panel's mask is then a few rows and columns, not its whole area.
enum class MaskKeep {
  Whole,  ///< the whole mask, for a copy that is scaled or turned
  Rim,    ///< the bands around the inner rectangle (the whole mask when it has none)
};

/// One kept part of a mask: its texture and where it lies in the mask.
struct MaskPart {
  SDL_Texture* texture = nullptr;
  SDL_Rect area{0, 0, 0, 0};
};

/// A mask: its kept parts (none when it could not be made), and its largest inner
/// rectangle of one coverage (full for a fill, none inside an outline), which a draw fills or skips
/// rather than blending texture pixels one by one.
struct Mask {
  std::vector<MaskPart> parts;
  int innerX = 0, innerY = 0, innerW = 0, innerH = 0;
  bool innerFull = false;
};

/// Screen pixels on a side of a mask's texture at density 1: the box with its outline band, a pixel
/// of ramp and room for the phase.
int maskSide(int quarters, int strokeQuarters);

class MaskCache {
 public:
  /// Makes textures with sdl (not owned).
  explicit MaskCache(SDL_Renderer* sdl) : sdl_(sdl) {}
  ~MaskCache();
  MaskCache(const MaskCache&) = delete;
  MaskCache& operator=(const MaskCache&) = delete;

  /// The mask of key, made when first asked for with that keep; valid until the next call.
  const Mask& get(const MaskKey& key, MaskKeep keep);
  /// The texture pixels the kept masks hold.
  long pixels() const { return pixels_; }
  /// Masks made so far.
  std::uint64_t made() const { return made_; }

 private:
  using Entry = std::pair<MaskKey, MaskKeep>;
  SDL_Renderer* sdl_;
  std::map<Entry, Mask> masks_;
  std::vector<Entry> order_;  // oldest first
  long pixels_ = 0;
  std::uint64_t made_ = 0;
};

}  // namespace engine
