#pragma once
// Small measures and calls the renderer's drawing files share.

#include <SDL.h>

#include <vector>

#include "engine/core/affine.h"
#include "engine/display/color.h"
#include "engine/display/damage.h"
#include "engine/display/display_object.h"
#include "engine/display/shape_mesh.h"

namespace engine {

/// Our colour at opacity alpha as SDL's 8-bit channels.
SDL_Color toSdl(Color c, double alpha);
/// True when c at opacity alpha is not fully opaque.
bool translucent(Color c, double alpha);
/// Pixels per unit of m (the square root of its area scale).
double pixelScaleOf(const Affine& m);
/// True when a w x h box drawn under m from srcW x srcH texture pixels is an upright copy at
/// another size: SDL's software scaler then samples differently once a clip cuts the copy.
bool scaledCopy(const Affine& m, double w, double h, double srcW, double srcH);
/// Rec. 601 luma, the weights of the usual grey-scale filter.
double luma(double r, double g, double b);
/// A clip box's pixels: its corners rounded to the nearest pixel edge.
PixelRect clipPixelsOf(const Bounds& local, const Affine& m);
/// Draws a coloured triangle mesh at opacity alpha (nothing when it is empty).
void drawMesh(SDL_Renderer* sdl, const std::vector<MeshVertex>& mesh, double alpha);

}  // namespace engine
