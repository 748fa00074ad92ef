#include "engine/display/transparent_edges.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine {

SDL_Surface* bleedIntoTransparent(SDL_Surface* s) {
  if (!s || !SDL_ISPIXELFORMAT_ALPHA(s->format->format)) return s;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return s;
    SDL_FreeSurface(s);
    s = argb;
  }
  if (SDL_LockSurface(s) != 0) return s;
  const int w = s->w, h = s->h, stride = s->pitch / 4;
  auto* pixels = static_cast<std::uint32_t*>(s->pixels);
  // Read from a copy: a pixel coloured here is no neighbour of the next.
  std::vector<std::uint32_t> before(pixels, pixels + static_cast<std::size_t>(stride) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (before[y * stride + x] >> 24) continue;
      std::uint32_t r = 0, g = 0, b = 0, weight = 0;
      for (int ny = y - 1; ny <= y + 1; ++ny) {
        for (int nx = x - 1; nx <= x + 1; ++nx) {
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const std::uint32_t p = before[ny * stride + nx];
          const std::uint32_t a = p >> 24;
          r += a * ((p >> 16) & 0xFF);
          g += a * ((p >> 8) & 0xFF);
          b += a * (p & 0xFF);
          weight += a;
        }
      }
      if (weight) pixels[y * stride + x] = (r / weight) << 16 | (g / weight) << 8 | (b / weight);
    }
  }
  SDL_UnlockSurface(s);
  return s;
}

}  // namespace engine
