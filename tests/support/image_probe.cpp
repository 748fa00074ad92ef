// Decodes an image file (PNG or JPEG) as the game's own image loader does and prints its pixel
// size as one JSON line; with a second argument it also writes the picture as a PNG there, so a
// JPEG can be looked at. Exit 1 when the file does not decode. The end-to-end tests use it.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: image_probe IMAGE [OUT.png]\n");
    return 2;
  }
  IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
  SDL_Surface* image = IMG_Load(argv[1]);
  if (!image) {
    std::fprintf(stderr, "image_probe: %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  std::printf("{\"width\": %d, \"height\": %d}\n", image->w, image->h);
  int status = 0;
  if (argc == 3 && IMG_SavePNG(image, argv[2]) != 0) {
    std::fprintf(stderr, "image_probe: %s: %s\n", argv[2], IMG_GetError());
    status = 1;
  }
  SDL_FreeSurface(image);
  IMG_Quit();
  return status;
}
