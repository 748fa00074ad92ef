#include "engine/display/software_blend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// x / 255 rounded down, exact for every x up to 255 * 255, without a division.
inline std::uint32_t div255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

#if defined(__SSE2__)
// div255 in each of eight 16-bit lanes.
inline __m128i div255Lanes(__m128i v) {
  const __m128i one = _mm_set1_epi16(1);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
}
#endif

}  // namespace

bool blendsInto(const SDL_Surface* surface) {
  if (!surface || !surface->format) return false;
  const Uint32 f = surface->format->format;
  return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_XRGB8888;
}

void blendFill(SDL_Surface* surface, const SDL_Rect& rect, const SDL_Rect& clip, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  if (!blendsInto(surface) || a == 0) return;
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
    const __m128i zero = _mm_setzero_si128();
    const __m128i factor = _mm_set1_epi16(static_cast<short>(inva));
    const __m128i colour = _mm_set_epi16(static_cast<short>(pa), static_cast<short>(pr), static_cast<short>(pg),
                                         static_cast<short>(pb), static_cast<short>(pa), static_cast<short>(pr),
                                         static_cast<short>(pg), static_cast<short>(pb));
    auto blend = [&](__m128i lanes) { return _mm_add_epi16(div255Lanes(_mm_mullo_epi16(lanes, factor)), colour); };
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

namespace {

// The linear function over the plane that takes the values fa, fb, fc at a, b, c (not in a line).
Linear through(SDL_Point a, SDL_Point b, SDL_Point c, double fa, double fb, double fc) {
  // Twice the triangle's signed area, the divisor in Cramer's rule for the two slopes. It must not
  // be 0, which copyMap checks before calling.
  const double det = double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x);
  const double ax = ((fb - fa) * (c.y - a.y) - (fc - fa) * (b.y - a.y)) / det;
  const double ay = ((fc - fa) * (b.x - a.x) - (fb - fa) * (c.x - a.x)) / det;
  return {fa - ax * a.x - ay * a.y, ax, ay};
}

// Twice the signed area of a, b, c: 0 when they lie in a line, otherwise its sign tells on which
// side of a-b the point c lies.
double cross(SDL_Point a, SDL_Point b, SDL_Point c) {
  return double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x);
}

}  // namespace

std::optional<TexelMap> copyMap(const SDL_Point (&p)[4], const SDL_Rect& from, bool turned) {
  // The halves SDL draws: (p0, p1, p2) and (p0, p2, p3); a flat one draws nothing.
  if (cross(p[0], p[1], p[2]) == 0 || cross(p[0], p[2], p[3]) == 0) return std::nullopt;
  // A source 10 pixels wide starting at 0 runs from 0 to 9 when turned and from 0 to 10 when
  // upright.
  const double spanU = turned ? from.w - 1 : from.w, spanV = turned ? from.h - 1 : from.h;
  const double u0 = from.x, u1 = from.x + spanU, v0 = from.y, v1 = from.y + spanV;
  TexelMap map{};
  // Positive on p1's side of the diagonal p0-p2.
  const double sign = cross(p[0], p[2], p[1]) > 0 ? 1 : -1;
  const double dx = p[2].x - p[0].x, dy = p[2].y - p[0].y;
  // This is cross(p0, p2, (x, y)) multiplied out into a constant and two slopes, then flipped if
  // needed so that p1's half is index 0 in u and v, matching the choice blendMapped makes.
  map.side = {sign * (dy * p[0].x - dx * p[0].y), -sign * dy, sign * dx};
  map.u[0] = through(p[0], p[1], p[2], u0, u1, u1), map.v[0] = through(p[0], p[1], p[2], v0, v0, v1);
  map.u[1] = through(p[0], p[2], p[3], u0, u1, u0), map.v[1] = through(p[0], p[2], p[3], v0, v1, v1);
  // Turned, a centre on the far side still takes the last source pixel.
  const double closed = turned ? 1e-6 : 0;
  map.uMin = u0, map.uMax = u1 + closed, map.vMin = v0, map.vMax = v1 + closed;
  const int x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
  const int y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
  // Includes the last column and row, so corners at 10 and 20 give a width of 11; blendMapped's
  // range test then drops the centres that fall outside the copy.
  map.bounds = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return map;
}

Texels texelsOf(const SDL_Surface* s) {
  if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888) return {};
  return {static_cast<const Uint32*>(s->pixels), s->pitch, {0, 0, s->w, s->h}};
}

SDL_Surface* tintedCopy(const SDL_Surface* src, const SDL_Rect& from, Uint8 r, Uint8 g, Uint8 b, SDL_Rect& area) {
  if (!src || src->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
  const SDL_Rect all{0, 0, src->w, src->h};
  if (!SDL_IntersectRect(&all, &from, &area)) return nullptr;
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!copy) return nullptr;
  for (int y = 0; y < area.h; ++y) {
    const auto* in =
        reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(src->pixels) + (area.y + y) * src->pitch) + area.x;
    auto* out = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(copy->pixels) + y * copy->pitch);
    for (int x = 0; x < area.w; ++x) {
      const std::uint32_t t = in[x];
      out[x] = (t & 0xff000000u) | (div255(((t >> 16) & 0xff) * r) << 16) | (div255(((t >> 8) & 0xff) * g) << 8) |
               div255((t & 0xff) * b);
    }
  }
  return copy;
}

namespace {

// Blends n source pixels (ARGB8888, not premultiplied) at opacity a over n destination pixels:
// dst = src * sa + dst * (1 - sa) per channel and sa + da * (1 - sa) for alpha, with sa = src alpha
// * a, each product divided by 255 rounded down. A source pixel of alpha 0 leaves its destination
// exactly as it was, so a row may hold gaps as zeros.
void blendRow(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t a) {
  int x = 0;
#if defined(__SSE2__)
  // Four pixels at a time, each channel in a 16-bit lane (B, G, R, A from the low byte up).
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  const __m128i opacity = _mm_set1_epi16(static_cast<short>(a));
  // The alpha lanes: there the source counts as 255, so that its product with sa is sa itself.
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  auto blend = [&](__m128i s, __m128i d) {
    __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    if (a != 255) sa = div255Lanes(_mm_mullo_epi16(sa, opacity));
    const __m128i lanes = _mm_or_si128(_mm_andnot_si128(alphaLanes, s), _mm_and_si128(alphaLanes, full));
    return _mm_add_epi16(div255Lanes(_mm_mullo_epi16(lanes, sa)),
                         div255Lanes(_mm_mullo_epi16(d, _mm_sub_epi16(full, sa))));
  };
  const __m128i opaque = _mm_set1_epi32(255);
  for (; x + 4 <= n; x += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    // Pictures are mostly wholly clear or wholly opaque: such four pixels leave the destination as
    // it was, or are the source itself (the blend below gives just that).
    const __m128i alphas = _mm_srli_epi32(s, 24);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xffff) continue;
    if (a == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, opaque)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
    const __m128i lo = blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < n; ++x) {
    const std::uint32_t t = src[x];
    const std::uint32_t sa = a == 255 ? t >> 24 : div255((t >> 24) * a);
    const std::uint32_t p = dst[x], inva = 255u - sa;
    const std::uint32_t da = p >> 24, dr = (p >> 16) & 0xff, dg = (p >> 8) & 0xff, db = p & 0xff;
    dst[x] = ((sa + div255(inva * da)) << 24) | ((div255(((t >> 16) & 0xff) * sa) + div255(inva * dr)) << 16) |
             ((div255(((t >> 8) & 0xff) * sa) + div255(inva * dg)) << 8) | (div255((t & 0xff) * sa) + div255(inva * db));
  }
}

// Blends n source pixels (ARGB8888, not premultiplied) over n destination pixels as SDL's x86
// plain blit does: a clear source pixel leaves its destination, an opaque one replaces it, and
// otherwise each channel is (s * sa >> 8) + (d * (255 - sa) >> 8), alpha (255 * sa >> 8) +
// (da * (255 - sa) >> 8).
void plainBlitRow(std::uint32_t* dst, const std::uint32_t* src, int n) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i opaque = _mm_set1_epi32(255);
  auto blend = [&](__m128i s, __m128i d) {
    const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    // The source's alpha lane counts as 255.
    const __m128i factor = _mm_or_si128(_mm_andnot_si128(alphaLanes, sa), _mm_and_si128(alphaLanes, full));
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, factor), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, sa)), 8));
  };
  for (; x + 4 <= n; x += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    const __m128i alphas = _mm_srli_epi32(s, 24);
    const __m128i clear = _mm_cmpeq_epi32(alphas, zero), solid = _mm_cmpeq_epi32(alphas, opaque);
    if (_mm_movemask_epi8(clear) == 0xffff) continue;
    if (_mm_movemask_epi8(solid) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
    const __m128i lo = blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    const __m128i mixed = _mm_packus_epi16(lo, hi);
    // Clear pixels keep the destination, opaque ones take the source, as the blit's two cases.
    const __m128i kept = _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(solid, s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                     _mm_or_si128(kept, _mm_andnot_si128(_mm_or_si128(clear, solid), mixed)));
  }
#endif
  for (; x < n; ++x) {
    const std::uint32_t t = src[x], sa = t >> 24;
    if (sa == 0) continue;
    if (sa == 255) {
      dst[x] = t;
      continue;
    }
    const std::uint32_t p = dst[x], inva = 255u - sa;
    std::uint32_t out = (((255u * sa) >> 8) + (((p >> 24) * inva) >> 8)) << 24;
    for (int shift : {16, 8, 0})
      out |= ((((t >> shift) & 0xff) * sa >> 8) + (((p >> shift) & 0xff) * inva >> 8)) << shift;
    dst[x] = out;
  }
}

bool same(const Linear& f, const Linear& g) { return f.at == g.at && f.ax == g.ax && f.ay == g.ay; }

}  // namespace

void blendMapped(SDL_Surface* surface, const SDL_Rect& clip, const Texels& src, const SDL_Rect& from,
                 const TexelMap& map, Uint8 a, RowBlend blend) {
  if (!blendsInto(surface) || !src.pixels || a == 0) return;
  SDL_Rect area{0, 0, surface->w, surface->h};
  if (!SDL_IntersectRect(&area, &clip, &area) || !SDL_IntersectRect(&area, &map.bounds, &area)) return;
  SDL_Rect inside;
  if (!SDL_IntersectRect(&src.area, &from, &inside)) return;
  const int uLast = inside.x + inside.w - 1, vLast = inside.y + inside.h - 1;
  auto texelRow = [&](int tv) {
    return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const Uint8*>(src.pixels) +
                                                  (tv - src.area.y) * src.pitch) - src.area.x;
  };
  auto at = [](const Linear& f, double x, double y) { return f.at + f.ax * x + f.ay * y; };
  auto blendUpright = [&](std::uint32_t* to, const std::uint32_t* texels, int n) {
    if (blend == RowBlend::plainBlit && a == 255) plainBlitRow(to, texels, n);
    else blendRow(to, texels, n, a);
  };
  // Each pixel's centre, from the row's first one step by step (truncation is the floor here: a
  // centre left of uMin, possibly negative, was skipped).
  const double cx = area.x + 0.5;
  // An upright copy maps both halves alike, columns to columns and rows to rows: which texel
  // column a pixel column takes is the same on every row, worked out once.
  const bool upright = same(map.u[0], map.u[1]) && same(map.v[0], map.v[1]) && map.u[0].ay == 0 && map.v[0].ax == 0;
  std::vector<int> columns;
  // The pixel columns the copy covers, and whether they take texel columns one after another (a
  // copy at its own size), so that rows blend straight from the texels.
  int firstColumn = area.w, lastColumn = -1;
  bool consecutive = true;
  if (upright) {
    columns.resize(static_cast<std::size_t>(area.w));
    double u = at(map.u[0], cx, area.y + 0.5);
    for (int k = 0; k < area.w; ++k, u += map.u[0].ax) {
      columns[k] = u < map.uMin || u >= map.uMax ? -1 : std::clamp(static_cast<int>(u), inside.x, uLast);
      if (columns[k] < 0) continue;
      if (lastColumn >= 0 && (lastColumn != k - 1 || columns[k] != columns[k - 1] + 1)) consecutive = false;
      firstColumn = std::min(firstColumn, k), lastColumn = k;
    }
  }
  // A row's texels side by side, where they are not so already (zeros where the copy leaves a gap).
  std::vector<std::uint32_t> gathered(upright && consecutive ? 0 : static_cast<std::size_t>(area.w));
  for (int y = area.y; y < area.y + area.h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch) + area.x;
    const double cy = y + 0.5;
    int first = area.w, last = -1;
    if (upright) {
      const double v = at(map.v[0], cx, cy);
      if (v < map.vMin || v >= map.vMax) continue;
      const std::uint32_t* texels = texelRow(std::clamp(static_cast<int>(v), inside.y, vLast));
      if (consecutive) {
        if (lastColumn >= firstColumn)
          blendUpright(row + firstColumn, texels + columns[firstColumn], lastColumn - firstColumn + 1);
        continue;
      }
      for (int k = 0; k < area.w; ++k) {
        if (columns[k] < 0) {
          gathered[k] = 0;
          continue;
        }
        first = std::min(first, k), last = k;
        gathered[k] = texels[columns[k]];
      }
    } else {
      // Each of a pixel's conditions (its half, and its centre inside the texels) is linear along
      // the row, so each half covers one run of the row's pixels, worked out once: only those are
      // sampled, and the rest of the bounds costs nothing.
      for (int half = 0; half < 2; ++half) {
        const Linear &fu = map.u[half], &fv = map.v[half];
        double lo = 0, hi = area.w;
        // Keeps the columns k where min <= f0 + k * step < max (min alone when max is infinite).
        auto keep = [&](double f0, double step, double min, double max) {
          if (step == 0) {
            if (f0 < min || f0 >= max) hi = lo;
            return;
          }
          const double k1 = (min - f0) / step, k2 = (max - f0) / step;
          lo = std::max(lo, step > 0 ? k1 : k2);
          hi = std::min(hi, step > 0 ? k2 : k1);
        };
        const double inf = std::numeric_limits<double>::infinity();
        // The first half where side >= 0, the second where it is below.
        const double side0 = at(map.side, cx, cy);
        if (half == 0) keep(side0, map.side.ax, 0, inf);
        else keep(-side0, -map.side.ax, std::nextafter(0.0, 1.0), inf);
        const double u0 = at(fu, cx, cy), v0 = at(fv, cx, cy);
        keep(u0, fu.ax, map.uMin, map.uMax);
        keep(v0, fv.ax, map.vMin, map.vMax);
        if (!(hi > lo)) continue;
        const int k0 = std::max(0, static_cast<int>(std::ceil(lo))), k1 = std::min(area.w, static_cast<int>(std::ceil(hi)));
        if (k1 <= k0) continue;
        // Zeros where the two runs leave a gap between them.
        for (int k = last + 1; k < k0 && last >= first; ++k) gathered[k] = 0;
        for (int k = k1; k < first && last >= first; ++k) gathered[k] = 0;
        for (int k = k0; k < k1; ++k) {
          const double su = u0 + fu.ax * k, sv = v0 + fv.ax * k;
          gathered[k] = texelRow(std::clamp(static_cast<int>(sv), inside.y, vLast))[std::clamp(static_cast<int>(su), inside.x, uLast)];
        }
        first = std::min(first, k0), last = std::max(last, k1 - 1);
      }
    }
    if (last < first) continue;
    if (upright) blendUpright(row + first, gathered.data() + first, last - first + 1);
    else blendRow(row + first, gathered.data() + first, last - first + 1, a);
  }
}

}  // namespace engine
