#pragma once
// Drawing of our own straight into a software renderer's surface, where SDL's general code is slow:
// a translucent fill blends every pixel of a large rectangle (a full-screen flash), and a rotated or
// tinted copy of an image sets up every pixel of its triangles (flying hats).

#include <SDL.h>

#include <optional>

namespace engine {

/// True when the blends below can draw into surface: 32-bit pixels with red, green and blue where
/// ARGB8888 keeps them. That is ARGB8888 (an off-screen canvas) and XRGB8888 (an X11 window's
/// surface at depth 24), whose fourth byte nothing reads: the blends write alpha there as in
/// ARGB8888, where SDL writes what it likes. Other surfaces are left to SDL's own drawing.
bool blendsInto(const SDL_Surface* surface);

/// Blends colour (r, g, b) at opacity a over the pixels of rect inside the surface's pixels (of a
/// kind blendsInto takes; any other is left alone) and clip, as SDL's blended fill does (dst = src * a + dst * (1 - a), alpha likewise).
void blendFill(SDL_Surface* surface, const SDL_Rect& rect, const SDL_Rect& clip, Uint8 r, Uint8 g, Uint8 b, Uint8 a);

/// A value that changes linearly over the destination: at pixel centre (x, y) it is at + ax x + ay y.
struct Linear {
  double at, ax, ay;
};

/// Maps a destination pixel's centre to a source position (u, v), through one of two triangles (a
/// quad's halves, each mapped on its own as SDL's software renderer maps them): the first where side
/// is at least 0, else the second. The pixel is drawn when its centre lands in
/// [uMin, uMax) x [vMin, vMax) and inside bounds.
struct TexelMap {
  Linear side;
  Linear u[2], v[2];
  double uMin, uMax, vMin, vMax;
  SDL_Rect bounds;
};

/// How SDL's software renderer places a copy of from whose corners (top left, top right, bottom
/// right, bottom left) land on the whole pixels p0..p3: turned (through its triangles) the corners
/// take the first and last source pixels; upright (as a blit) each side spans from's width or height.
/// Nothing when the copy is flat.
std::optional<TexelMap> copyMap(const SDL_Point (&p)[4], const SDL_Rect& from, bool turned);

/// Texels for blendMapped: ARGB8888 pixels, rows pitch bytes apart, that hold the texels of area of
/// the image a TexelMap samples (the first pixel is texel (area.x, area.y)).
struct Texels {
  const Uint32* pixels = nullptr;
  int pitch = 0;
  SDL_Rect area{0, 0, 0, 0};
};

/// All of s (ARGB8888) as texels; none when s is of another kind.
Texels texelsOf(const SDL_Surface* s);

/// The texels of from inside src (ARGB8888), their colour modulated by (r, g, b) as SDL modulates a
/// copy (c * m / 255 rounded down) and their alpha kept: a tinted image made once and copied often.
/// area gets the texels it holds (from inside src); null when from misses src. The caller frees it.
SDL_Surface* tintedCopy(const SDL_Surface* src, const SDL_Rect& from, Uint8 r, Uint8 g, Uint8 b, SDL_Rect& area);

/// How a row is blended: as SDL's modulating blit and its triangles blend (each product divided by
/// 255), or as SDL's plain blit of an unmodulated upright copy does on the desktop (its x86
/// blitter: each product shifted down by 8, a clear pixel left and an opaque one copied).
enum class RowBlend { exact, plainBlit };

/// Blends src's texels, placed on surface by map, over surface's pixels (of a kind blendsInto
/// takes; any other is left alone) inside map's bounds and clip: each pixel drawn takes the texel
/// its centre lands in (kept inside from) at opacity a and blends as SDL's blend mode does. With the
/// texels of tintedCopy this is SDL's turned, tinted copy without its general per-pixel set-up; an
/// upright copy works out its texel columns once, and the blend takes four pixels at a time. An
/// upright copy at opacity 255 may be blended as SDL's plain blit (blend); a turned one never is.
void blendMapped(SDL_Surface* surface, const SDL_Rect& clip, const Texels& src, const SDL_Rect& from,
                 const TexelMap& map, Uint8 a, RowBlend blend = RowBlend::exact);

}  // namespace engine
