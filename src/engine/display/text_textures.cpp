#include "engine/display/text_textures.h"

#include "engine/display/assets.h"
#include "engine/display/text_runs.h"

namespace engine {

namespace {
constexpr std::size_t kMaxTextTextures = 512;
}  // namespace

TextTextures::~TextTextures() { clear(); }

void TextTextures::clear() {
  for (auto& [k, t] : texts_)
    if (t) SDL_DestroyTexture(t);
  texts_.clear();
  order_.clear();
}

SDL_Texture* TextTextures::get(const std::string& font, int px, const std::string& text, int wrapPx) {
  const Key key = std::make_tuple(font, px, text, wrapPx);
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second;
  if (texts_.size() >= kMaxTextTextures) {
    const Key oldest = order_.front();
    order_.erase(order_.begin());
    if (auto o = texts_.find(oldest); o != texts_.end()) {
      if (o->second) SDL_DestroyTexture(o->second);
      texts_.erase(o);
    }
  }
  SDL_Texture* tex = nullptr;
  if (SDL_Surface* s = renderLine(assets_.faces(font, px), text)) {
    tex = SDL_CreateTextureFromSurface(sdl_, s);
    SDL_FreeSurface(s);
    if (tex) {
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    }
  }
  texts_[key] = tex;
  order_.push_back(key);
  ++made_;
  return tex;
}

}  // namespace engine
