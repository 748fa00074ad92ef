#pragma once
// One texture per image file, variant and colouring, made on first use and kept for the run.

#include <SDL.h>

#include <map>
#include <string>
#include <tuple>

namespace engine {

class Assets;

class ImageTextures {
 public:
  /// Makes textures with sdl (not owned) from assets' files. readableCopies: also keep an ARGB8888
  /// copy of each texture's pixels, for a software canvas's own turned and tinted copies.
  ImageTextures(SDL_Renderer* sdl, Assets& assets, bool readableCopies);
  ~ImageTextures();
  ImageTextures(const ImageTextures&) = delete;
  ImageTextures& operator=(const ImageTextures&) = delete;

  /// The texture of path at variant factor (null for factor 0 or a file that cannot be read).
  /// grey: the image's grey-scale copy, made from the file's pixels and cached beside the colour one.
  SDL_Texture* get(const std::string& path, int factor, bool grey = false);
  /// The readable copy of texture's pixels, or null when none is kept.
  const SDL_Surface* readable(SDL_Texture* texture) const;
  std::size_t size() const { return textures_.size(); }

 private:
  SDL_Renderer* sdl_;
  Assets& assets_;
  bool readableCopies_;
  std::map<std::tuple<std::string, int, bool>, SDL_Texture*> textures_;
  std::map<SDL_Texture*, SDL_Surface*> readable_;  // owned
};

}  // namespace engine
