#pragma once
// Upright copies of image parts at another size, scaled once as SDL's software renderer scales them
// (its smooth stretch into a picture of the drawn size, then a plain blend of that picture) and kept,
// so drawing one is a plain blend: it costs no stretch per frame, and a clip cutting it leaves its
// pixels as they are (SDL's own scaled copy samples differently once clipped).

#include <SDL.h>

#include <compare>
#include <cstdint>
#include <list>
#include <map>

#include "engine/display/tint_cache.h"

namespace engine {

class ScaledCopies {
 public:
  /// Makes textures with sdl (not owned).
  explicit ScaledCopies(SDL_Renderer* sdl) : sdl_(sdl) {}
  ~ScaledCopies();
  ScaledCopies(const ScaledCopies&) = delete;
  ScaledCopies& operator=(const ScaledCopies&) = delete;

  /// A part stretched: its pixels, and a texture of them once one was asked for (a software
  /// canvas blends the pixels itself where it can, so the texture is often never made).
  struct Copy {
    SDL_Surface* pixels = nullptr;
    SDL_Texture* texture = nullptr;
  };

  /// The part from of texture (whose pixels readable, ARGB8888, holds) stretched to w x h, in
  /// ARGB8888; null when it cannot be made. Valid until the next call.
  Copy* get(SDL_Texture* texture, const SDL_Surface* readable, const SDL_Rect& from, int w, int h);
  /// copy's texture, blending, made on the first call; null when it cannot be made.
  SDL_Texture* textureOf(Copy& copy);
  /// The pixels of a copy (a Copy's pixels) tinted by (r, g, b), made once per colour while the
  /// copy is kept. Valid until the next call.
  Texels tinted(const SDL_Surface* pixels, Uint8 r, Uint8 g, Uint8 b);
  /// Copies stretched so far.
  std::uint64_t made() const { return made_; }

 private:
  struct Key {
    SDL_Texture* texture;
    int x, y, w, h, toW, toH;
    auto operator<=>(const Key&) const = default;
  };
  struct Kept {
    Copy copy;
    std::list<Key>::iterator used;  // its place in used_
  };
  SDL_Renderer* sdl_;
  std::map<Key, Kept> copies_;
  // Tinted versions of the copies, forgotten with the copy they were made of.
  TintCache tints_;
  std::list<Key> used_;  // least recently used first
  long pixels_ = 0;
  std::uint64_t made_ = 0;
};

/// Where SDL's software renderer copies a textured quad (vertices v of a texture tw x th, drawn in
/// the order 0 1 2, 0 2 3) as a plain rectangle: from the texture's part from to the pixels to. False
/// when it draws the quad otherwise (turned, mirrored or shaded), so that the caller leaves it to SDL.
bool quadAsCopy(const SDL_Vertex (&v)[4], int tw, int th, SDL_Rect& from, SDL_Rect& to);

}  // namespace engine
