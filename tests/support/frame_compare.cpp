// Compares two pictures of one frame (PNG or JPEG) pixel by pixel on their colour channels (the
// alpha of a frame is never shown): `frame_compare A B [TOLERANCE [SHIFT [DIFF.png]]]` prints one
// JSON line with the share of pixels where some channel differs by more than TOLERANCE (default 0),
// the largest difference among them and the box that holds them. With SHIFT above 0 a pixel only
// counts where both pictures are flat around it (every pixel within SHIFT of it within TOLERANCE of
// it): an edge that two rasterisers place or smooth a pixel apart is no difference, a part missing
// is. DIFF.png, when given, shows the counted pixels in red over a faint copy of A. Exit 1 when a
// picture does not decode or the sizes differ.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

SDL_Surface* load(const char* path) {
  SDL_Surface* raw = IMG_Load(path);
  if (!raw) {
    std::fprintf(stderr, "frame_compare: %s: %s\n", path, IMG_GetError());
    return nullptr;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  return argb;
}

Uint32 at(const SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

int difference(Uint32 p, Uint32 q) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff)));
  return most;
}

// True when every pixel within shift pixels of (x, y) in s is within tolerance of the one there.
bool flat(const SDL_Surface* s, int x, int y, int shift, int tolerance) {
  const Uint32 p = at(s, x, y);
  for (int dy = -shift; dy <= shift; ++dy)
    for (int dx = -shift; dx <= shift; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx >= 0 && ny >= 0 && nx < s->w && ny < s->h && difference(p, at(s, nx, ny)) > tolerance) return false;
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 6) {
    std::fprintf(stderr, "usage: frame_compare A B [TOLERANCE [SHIFT [DIFF.png]]]\n");
    return 2;
  }
  const int tolerance = argc >= 4 ? std::atoi(argv[3]) : 0;
  const int shift = argc >= 5 ? std::atoi(argv[4]) : 0;
  SDL_Surface* a = load(argv[1]);
  SDL_Surface* b = load(argv[2]);
  if (!a || !b) return 1;
  if (a->w != b->w || a->h != b->h) {
    std::fprintf(stderr, "frame_compare: %d x %d against %d x %d\n", a->w, a->h, b->w, b->h);
    return 1;
  }
  SDL_Surface* diff = argc == 6 ? SDL_CreateRGBSurfaceWithFormat(0, a->w, a->h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  long differing = 0;
  int worst = 0, x0 = a->w, y0 = a->h, x1 = 0, y1 = 0;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) {
      const Uint32 p = at(a, x, y), q = at(b, x, y);
      const int d = difference(p, q);
      const bool off = d > tolerance &&
                       (shift == 0 || (flat(a, x, y, shift, tolerance) && flat(b, x, y, shift, tolerance)));
      if (off) worst = std::max(worst, d);
      if (off) {
        ++differing;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
      }
      if (diff) {
        const Uint32 grey = (((p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff)) / 3) / 4 + 160;
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(diff->pixels) + y * diff->pitch)[x] =
            off ? 0xffff0000u : 0xff000000u | grey << 16 | grey << 8 | grey;
      }
    }
  const double share = static_cast<double>(differing) / (static_cast<double>(a->w) * a->h);
  if (differing == 0) x0 = y0 = 0;
  std::printf("{\"share\": %.6f, \"differing\": %ld, \"worst\": %d, \"box\": [%d, %d, %d, %d]}\n", share, differing,
              worst, x0, y0, x1, y1);
  int status = 0;
  if (diff && IMG_SavePNG(diff, argv[5]) != 0) {
    std::fprintf(stderr, "frame_compare: %s: %s\n", argv[5], IMG_GetError());
    status = 1;
  }
  for (SDL_Surface* s : {a, b, diff})
    if (s) SDL_FreeSurface(s);
  return status;
}
