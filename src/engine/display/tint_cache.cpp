#include "engine/display/tint_cache.h"

namespace engine {

namespace {

// The pieces need a few colours of a few small pictures; a colour that keeps changing (a tween of
// a tint) must not fill memory, so past these the oldest copies go.
constexpr std::size_t kMaxCopies = 256;
constexpr long kMaxPixels = 2L << 20;

}  // namespace

TintCache::~TintCache() {
  for (auto& [key, copy] : copies_) SDL_FreeSurface(copy.surface);
}

Texels TintCache::tinted(const void* image, const SDL_Surface* src, const SDL_Rect& from, Uint8 r, Uint8 g, Uint8 b) {
  const Key key{image, from.x, from.y, from.w, from.h, (Uint32{r} << 16) | (Uint32{g} << 8) | b};
  auto it = copies_.find(key);
  if (it == copies_.end()) {
    SDL_Rect area{0, 0, 0, 0};
    SDL_Surface* surface = tintedCopy(src, from, r, g, b, area);
    if (!surface) return {};
    const long size = long{area.w} * area.h;
    while (!order_.empty() && (copies_.size() >= kMaxCopies || pixels_ + size > kMaxPixels)) {
      auto old = copies_.find(order_.front());
      order_.pop_front();
      pixels_ -= long{old->second.area.w} * old->second.area.h;
      SDL_FreeSurface(old->second.surface);
      copies_.erase(old);
    }
    it = copies_.emplace(key, Copy{surface, area}).first;
    ++made_;
    order_.push_back(key);
    pixels_ += size;
  }
  return {static_cast<const Uint32*>(it->second.surface->pixels), it->second.surface->pitch, it->second.area};
}

void TintCache::forget(const void* image) {
  std::erase_if(order_, [image](const Key& k) { return k.image == image; });
  for (auto it = copies_.begin(); it != copies_.end();) {
    if (it->first.image != image) {
      ++it;
      continue;
    }
    pixels_ -= long{it->second.area.w} * it->second.area.h;
    SDL_FreeSurface(it->second.surface);
    it = copies_.erase(it);
  }
}

}  // namespace engine
