#pragma once
// Rendered lines of text as textures, the most recent ones kept (counters change often).

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace engine {

class Assets;

class TextTextures {
 public:
  /// Makes textures with sdl (not owned) in assets' fonts.
  TextTextures(SDL_Renderer* sdl, Assets& assets) : sdl_(sdl), assets_(assets) {}
  ~TextTextures();
  TextTextures(const TextTextures&) = delete;
  TextTextures& operator=(const TextTextures&) = delete;

  /// One line of text in font at px pixels (null when it cannot be rendered).
  SDL_Texture* get(const std::string& font, int px, const std::string& text, int wrapPx);
  std::size_t size() const { return texts_.size(); }
  /// Lines rendered so far (evicted ones counted again when written again).
  std::uint64_t made() const { return made_; }
  /// Drops every texture (their texts are written again when next asked for).
  void clear();

 private:
  using Key = std::tuple<std::string, int, std::string, int>;
  SDL_Renderer* sdl_;
  Assets& assets_;
  std::map<Key, SDL_Texture*> texts_;
  std::vector<Key> order_;  // oldest first
  std::uint64_t made_ = 0;
};

}  // namespace engine
