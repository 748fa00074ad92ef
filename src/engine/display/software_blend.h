#pragma once
// Drawing of our own straight into a software renderer's surface, where SDL's general code is slow:
// a translucent fill blends every pixel of a large rectangle (a full-screen flash).

#include <SDL.h>

namespace engine {

/// Blends colour (r, g, b) at opacity a over the pixels of rect inside the surface's ARGB8888
/// pixels and clip, as SDL's blended fill does (dst = src * a + dst * (1 - a), alpha likewise).
void blendFill(SDL_Surface* surface, const SDL_Rect& rect, const SDL_Rect& clip, Uint8 r, Uint8 g, Uint8 b, Uint8 a);

}  // namespace engine
