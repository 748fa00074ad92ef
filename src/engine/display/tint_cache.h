#pragma once
// Tinted copies of image parts for the software canvas's own copies: a piece's picture in its
// colour is made once, not modulated again pixel by pixel on every frame that draws it.

#include <SDL.h>

#include <compare>
#include <cstdint>
#include <deque>
#include <map>

#include "engine/display/software_blend.h"

namespace engine {

class TintCache {
 public:
  TintCache() = default;
  ~TintCache();
  TintCache(const TintCache&) = delete;
  TintCache& operator=(const TintCache&) = delete;

  /// The texels of from inside src (the readable pixels of image, which names them), tinted by
  /// (r, g, b); none when from misses src. Valid until the next call.
  Texels tinted(const void* image, const SDL_Surface* src, const SDL_Rect& from, Uint8 r, Uint8 g, Uint8 b);
  /// Frees every copy made of image (it is gone; another may come at its address).
  void forget(const void* image);
  /// Copies tinted so far (a count of misses, so first uses can be told in a frame).
  std::uint64_t made() const { return made_; }

 private:
  struct Key {
    const void* image;
    int x, y, w, h;
    Uint32 rgb;
    auto operator<=>(const Key&) const = default;
  };
  struct Copy {
    SDL_Surface* surface;
    SDL_Rect area;
  };
  std::map<Key, Copy> copies_;
  std::deque<Key> order_;  // oldest first
  long pixels_ = 0;
  std::uint64_t made_ = 0;
};

}  // namespace engine
