#include "engine/display/scaled_copies.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "software_canvas.h"

namespace engine {
namespace {

// A copy drawn again stays while newer ones take the room of the copies not drawn since: a
// background drawn every frame is not stretched again each time other copies fill the cache.
TEST(ScaledCopies, TheCopiesLeastRecentlyDrawnGoFirst) {
  testing::SoftwareCanvas canvas(4, 4);
  ASSERT_TRUE(canvas.ok());
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(picture, nullptr);
  SDL_FillRect(picture, nullptr, 0xff336699);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(canvas.sdl, picture);
  ASSERT_NE(texture, nullptr);
  ScaledCopies copies(canvas.sdl);
  const SDL_Rect whole{0, 0, 8, 8};
  // A screen-sized background and two copies that together with it fill the room (4 M pixels).
  auto background = [&] { return copies.get(texture, picture, whole, 1170, 2077); };
  ASSERT_NE(background(), nullptr);
  ASSERT_NE(copies.get(texture, picture, whole, 1000, 1000), nullptr);
  ASSERT_NE(background(), nullptr);
  ASSERT_NE(copies.get(texture, picture, whole, 999, 1000), nullptr);
  EXPECT_EQ(copies.made(), 3u);
  // The background, drawn since the first of them, is still there; the 1000 x 1000 copy went.
  ASSERT_NE(background(), nullptr);
  EXPECT_EQ(copies.made(), 3u);
  ASSERT_NE(copies.get(texture, picture, whole, 1000, 1000), nullptr);
  EXPECT_EQ(copies.made(), 4u);
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(picture);
}

}  // namespace
}  // namespace engine
