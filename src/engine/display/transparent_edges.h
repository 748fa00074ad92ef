#pragma once

struct SDL_Surface;

namespace engine {

/// Gives each fully transparent pixel beside a visible one the mean colour of its visible
/// neighbours, its alpha left at 0. A smooth scale blends the colours of neighbouring pixels without
/// weighting them by their alpha, so the colour a transparent pixel happens to hold (black in most
/// PNGs) would show as a dark rim around every image drawn at another size. Takes s and returns the
/// surface to use: s itself, or an ARGB8888 copy of it (s freed); one without alpha is left alone.
SDL_Surface* bleedIntoTransparent(SDL_Surface* s);

}  // namespace engine
