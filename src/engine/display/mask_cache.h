#pragma once
// Coverage masks of boxes (rectangles, rounded or not, filled or outlined), made once and blended
// often, so a translucent shape covers each pixel once.

#include <SDL.h>

#include <compare>
#include <cstdint>
#include <map>
#include <vector>

namespace engine {

/// A coverage mask: a box (w x h, corner radii rx, ry, outline width stroke, 0 to fill) in quarter
/// pixels, its centre moved by phase quarter pixels off the texture's middle, with density texture
/// pixels per screen pixel.
struct MaskKey {
  int w, h, rx, ry, stroke, phaseX, phaseY, density;
  auto operator<=>(const MaskKey&) const = default;
};

/// A mask and its largest inner rectangle of one coverage (full for a fill, none inside an outline),
/// which a draw fills or skips rather than blending texture pixels one by one.
struct Mask {
  SDL_Texture* texture = nullptr;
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

  /// The mask of key, made when first asked for; valid until the next call.
  const Mask& get(const MaskKey& key);
  /// Masks made so far.
  std::uint64_t made() const { return made_; }

 private:
  SDL_Renderer* sdl_;
  std::map<MaskKey, Mask> masks_;
  std::vector<MaskKey> order_;  // oldest first
  long pixels_ = 0;
  std::uint64_t made_ = 0;
};

}  // namespace engine
