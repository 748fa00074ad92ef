#include "engine/display/scaled_copies.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// A stretched copy holds the texture's pixels as SDL stretches them, in ARGB8888 whatever format
// the file gave the texture, so the software canvas blends it itself: a copy left in a PNG's byte
// order was drawn through an SDL texture of it, a second copy of its pixels.
TEST(ScaledCopies, ACopyIsTheTexturesPixelsStretchedBySdlInTheCanvasFormat) {
  testing::SoftwareCanvas canvas(4, 4);
  ASSERT_TRUE(canvas.ok());
  struct Case {
    Uint32 format;
    SDL_Rect from;
    int w, h;
  };
  const Case cases[] = {
      {SDL_PIXELFORMAT_ABGR8888, {0, 0, 9, 7}, 23, 17},  // a PNG's R, G, B, A bytes, enlarged
      {SDL_PIXELFORMAT_ABGR8888, {2, 1, 6, 5}, 4, 3},    // a part of a sheet, reduced
      {SDL_PIXELFORMAT_ARGB8888, {1, 2, 7, 4}, 15, 9},
      {SDL_PIXELFORMAT_RGB888, {0, 0, 9, 7}, 14, 3},     // opaque
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << SDL_GetPixelFormatName(c.format) << " to " << c.w << " x " << c.h);
    SDL_Surface* file = SDL_CreateRGBSurfaceWithFormat(0, 9, 7, 32, c.format);
    ASSERT_NE(file, nullptr);
    for (int y = 0; y < file->h; ++y)
      for (int x = 0; x < file->w; ++x)
        static_cast<Uint32*>(file->pixels)[y * file->pitch / 4 + x] =
            SDL_MapRGBA(file->format, static_cast<Uint8>(x * 29), static_cast<Uint8>(y * 37),
                        static_cast<Uint8>(200 - x * y * 3), static_cast<Uint8>(40 + x * 20 + y));
    SDL_Texture* texture = SDL_CreateTextureFromSurface(canvas.sdl, file);
    ASSERT_NE(texture, nullptr);
    Uint32 format = 0;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    SDL_Surface* readable = SDL_ConvertSurfaceFormat(file, SDL_PIXELFORMAT_ARGB8888, 0);
    // What SDL's renderer stretches: the texture's own pixels.
    SDL_Surface* own = SDL_ConvertSurfaceFormat(file, format, 0);
    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, format);
    SDL_Rect part = c.from;
    ASSERT_EQ(SDL_SoftStretchLinear(own, &part, expected, nullptr), 0);
    ScaledCopies copies(canvas.sdl);
    const ScaledCopies::Copy* copy = copies.get(texture, readable, c.from, c.w, c.h);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SDL_GetPixelFormatName(copy->pixels->format->format), std::string("SDL_PIXELFORMAT_ARGB8888"));
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        Uint8 got[4], want[4];
        SDL_GetRGBA(static_cast<const Uint32*>(copy->pixels->pixels)[y * copy->pixels->pitch / 4 + x],
                    copy->pixels->format, &got[0], &got[1], &got[2], &got[3]);
        SDL_GetRGBA(static_cast<const Uint32*>(expected->pixels)[y * expected->pitch / 4 + x], expected->format,
                    &want[0], &want[1], &want[2], &want[3]);
        wrong += !std::equal(got, got + 4, want);
      }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(expected);
    SDL_FreeSurface(own);
    SDL_FreeSurface(readable);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(file);
  }
}

}  // namespace
}  // namespace engine
