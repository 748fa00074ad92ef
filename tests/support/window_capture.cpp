// Writes what the X server shows of a window (its pixels as the server holds them, not as the
// program that drew them believes) to a PNG: `window_capture WINDOW_ID OUT.png`, WINDOW_ID decimal
// or 0x hex, on $DISPLAY. Exit 1 when the window cannot be read. The window tests use it.
#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The shift that brings a channel mask's lowest bit to bit 0, and the channel's width.
void maskShape(unsigned long mask, int& shift, int& bits) {
  shift = bits = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++shift;
  while (mask & 1) mask >>= 1, ++bits;
}

Uint32 channel(unsigned long pixel, unsigned long mask) {
  int shift = 0, bits = 0;
  maskShape(mask, shift, bits);
  if (bits == 0) return 0;
  const unsigned long v = (pixel & mask) >> shift, top = (1ul << bits) - 1;
  return static_cast<Uint32>((v * 255 + top / 2) / top);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_capture WINDOW_ID OUT.png\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_capture: cannot open display %s\n", XDisplayName(nullptr));
    return 1;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) {
    std::fprintf(stderr, "window_capture: no window %s\n", argv[1]);
    return 1;
  }
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "window_capture: window %s not readable (unmapped, or off the screen)\n", argv[1]);
    return 1;
  }
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, image->width, image->height, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < image->height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
    for (int x = 0; x < image->width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      row[x] = 0xff000000u | channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
               channel(p, image->blue_mask);
    }
  }
  const int status = IMG_SavePNG(out, argv[2]) == 0 ? 0 : 1;
  if (status) std::fprintf(stderr, "window_capture: %s: %s\n", argv[2], IMG_GetError());
  SDL_FreeSurface(out);
  XDestroyImage(image);
  XCloseDisplay(display);
  return status;
}
