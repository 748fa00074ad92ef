#include "engine/display/image_textures.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/display/assets.h"
#include "engine/display/draw_support.h"

namespace engine {

namespace {

// A grey-scale copy of s (null when SDL cannot convert it); the caller frees it.
SDL_Surface* greyCopy(SDL_Surface* s) {
  SDL_Surface* grey = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!grey) return nullptr;
  SDL_LockSurface(grey);
  for (int y = 0; y < grey->h; ++y) {
    auto* row = static_cast<Uint8*>(grey->pixels) + y * grey->pitch;
    for (int x = 0; x < grey->w; ++x) {
      Uint8* px = row + 4 * x;
      const auto l = static_cast<Uint8>(std::lround(luma(px[0], px[1], px[2])));
      px[0] = px[1] = px[2] = l;
    }
  }
  SDL_UnlockSurface(grey);
  return grey;
}

}  // namespace

ImageTextures::ImageTextures(SDL_Renderer* sdl, Assets& assets, bool readableCopies)
    : sdl_(sdl), assets_(assets), readableCopies_(readableCopies) {}

ImageTextures::~ImageTextures() {
  for (auto& [t, s] : readable_) SDL_FreeSurface(s);
  for (auto& [k, t] : textures_)
    if (t) SDL_DestroyTexture(t);
}

const SDL_Surface* ImageTextures::readable(SDL_Texture* texture) const {
  const auto it = readable_.find(texture);
  return it == readable_.end() ? nullptr : it->second;
}

SDL_Texture* ImageTextures::get(const std::string& path, int factor, bool grey) {
  if (factor == 0) return nullptr;
  const auto key = std::make_tuple(path, factor, grey);
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second;
  SDL_Texture* tex = nullptr;
  if (SDL_Surface* s = assets_.image(path, factor)) {
    SDL_Surface* shown = grey ? greyCopy(s) : s;
    tex = shown ? SDL_CreateTextureFromSurface(sdl_, shown) : nullptr;
    if (tex) {
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
      if (readableCopies_)
        if (SDL_Surface* copy = SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_ARGB8888, 0)) readable_[tex] = copy;
      // The texture (and on a software canvas its readable copy) holds the pixels now; the decoded
      // file goes (the other colouring, if ever drawn, reads the file again).
      assets_.release(path, factor);
    } else {
      logLine("texture failed for " + path + ": " + SDL_GetError());
    }
    if (shown && shown != s) SDL_FreeSurface(shown);
  }
  textures_[key] = tex;
  return tex;
}

}  // namespace engine
