#include "engine/display/software_blend.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// x / 255 rounded down, exact for every x up to 255 * 255, without a division.
inline std::uint32_t div255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

}  // namespace

void blendFill(SDL_Surface* surface, const SDL_Rect& rect, const SDL_Rect& clip, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888 || a == 0) return;
  SDL_Rect area{0, 0, surface->w, surface->h};
  if (!SDL_IntersectRect(&area, &clip, &area) || !SDL_IntersectRect(&area, &rect, &area)) return;
  // The colour premultiplied once; each pixel then costs four multiplies.
  const std::uint32_t pr = div255(r * a), pg = div255(g * a), pb = div255(b * a), pa = a;
  const std::uint32_t inva = 255u - a;
  for (int y = area.y; y < area.y + area.h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch) + area.x;
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time, each channel in a 16-bit lane (B, G, R, A from the low byte up).
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    const __m128i factor = _mm_set1_epi16(static_cast<short>(inva));
    const __m128i colour = _mm_set_epi16(static_cast<short>(pa), static_cast<short>(pr), static_cast<short>(pg),
                                         static_cast<short>(pb), static_cast<short>(pa), static_cast<short>(pr),
                                         static_cast<short>(pg), static_cast<short>(pb));
    auto blend = [&](__m128i lanes) {
      const __m128i scaled = _mm_mullo_epi16(lanes, factor);
      const __m128i divided = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(scaled, one), _mm_srli_epi16(scaled, 8)), 8);
      return _mm_add_epi16(divided, colour);
    };
    for (; x + 4 <= area.w; x += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      const __m128i lo = blend(_mm_unpacklo_epi8(p, zero)), hi = blend(_mm_unpackhi_epi8(p, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < area.w; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t da = p >> 24, dr = (p >> 16) & 0xff, dg = (p >> 8) & 0xff, db = p & 0xff;
      row[x] = ((div255(inva * da) + pa) << 24) | ((div255(inva * dr) + pr) << 16) | ((div255(inva * dg) + pg) << 8) |
               (div255(inva * db) + pb);
    }
  }
}

}  // namespace engine
