#include "engine/display/scaled_copies.h"

namespace engine {

namespace {

// Pieces and buttons at one window size are a few hundred parts; a size that keeps changing (a
// tween of a scale) must not fill memory, so past these the copies least recently drawn go: a
// background drawn all the while stays, rather than being stretched again (a screen's worth of
// pixels, and a hole of that size left in the heap) each time newer copies push it out.
constexpr std::size_t kMaxCopies = 384;
constexpr long kMaxPixels = 4L << 20;

void release(ScaledCopies::Copy& copy) {
  if (copy.texture) SDL_DestroyTexture(copy.texture);
  SDL_FreeSurface(copy.pixels);
}

}  // namespace

ScaledCopies::~ScaledCopies() {
  for (auto& [key, kept] : copies_) release(kept.copy);
}

ScaledCopies::Copy* ScaledCopies::get(SDL_Texture* texture, const SDL_Surface* readable, const SDL_Rect& from, int w,
                                      int h) {
  const Key key{texture, from.x, from.y, from.w, from.h, w, h};
  if (auto it = copies_.find(key); it != copies_.end()) {
    used_.splice(used_.end(), used_, it->second.used);
    return &it->second.copy;
  }
  if (readable->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
  // Room first, so the copies that go are not held while the new one is made.
  const long size = long{w} * h;
  while (!used_.empty() && (copies_.size() >= kMaxCopies || pixels_ + size > kMaxPixels)) {
    auto old = copies_.find(used_.front());
    used_.pop_front();
    pixels_ -= long{old->first.toW} * old->first.toH;
    tints_.forget(old->second.copy.pixels);
    release(old->second.copy);
    copies_.erase(old);
  }
  // Stretched from the readable copy, in its format whatever the texture's: SDL's stretch treats
  // red and blue alike, so for a PNG's texture (R, G, B, A bytes) these are its pixels as SDL
  // stretches them, and the canvas's own blends take them (a copy in a PNG's byte order was drawn
  // through an SDL texture of it, a second copy of its pixels). Nothing of the whole texture is
  // converted beside the new copy.
  SDL_Surface* stretched = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Rect part = from;
  if (!stretched || SDL_SoftStretchLinear(const_cast<SDL_Surface*>(readable), &part, stretched, nullptr) != 0) {
    SDL_FreeSurface(stretched);
    return nullptr;
  }
  ++made_;
  pixels_ += size;
  return &copies_.emplace(key, Kept{Copy{stretched, nullptr}, used_.insert(used_.end(), key)}).first->second.copy;
}

SDL_Texture* ScaledCopies::textureOf(Copy& copy) {
  if (!copy.texture) {
    copy.texture = SDL_CreateTextureFromSurface(sdl_, copy.pixels);
    if (copy.texture) SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_BLEND);
  }
  return copy.texture;
}

Texels ScaledCopies::tinted(const SDL_Surface* pixels, Uint8 r, Uint8 g, Uint8 b) {
  if (!pixels) return {};
  return tints_.tinted(pixels, pixels, {0, 0, pixels->w, pixels->h}, r, g, b);
}

bool quadAsCopy(const SDL_Vertex (&v)[4], int tw, int th, SDL_Rect& from, SDL_Rect& to) {
  const SDL_FPoint &a = v[0].position, &b = v[1].position, &c = v[2].position, &d = v[3].position;
  // Upright and not mirrored: the first corner top left, the third bottom right, sides on the axes.
  if (!(a.x <= c.x && a.y <= c.y && a.x <= d.x && a.y <= d.y)) return false;
  if (!(a.x == d.x && c.y == d.y && a.y == b.y && c.x == b.x)) return false;
  // The part and the place in SDL's own float arithmetic, cut to whole pixels toward zero.
  from.x = static_cast<int>(v[0].tex_coord.x * static_cast<float>(tw));
  from.y = static_cast<int>(v[0].tex_coord.y * static_cast<float>(th));
  from.w = static_cast<int>(v[2].tex_coord.x * static_cast<float>(tw) - static_cast<float>(from.x));
  from.h = static_cast<int>(v[2].tex_coord.y * static_cast<float>(th) - static_cast<float>(from.y));
  if (from.w <= 0 || from.h <= 0 || from.x < 0 || from.y < 0 || from.x + from.w > tw || from.y + from.h > th)
    return false;
  const float w = c.x - a.x, h = c.y - a.y;
  to = {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(w), static_cast<int>(h)};
  return true;
}

}  // namespace engine
