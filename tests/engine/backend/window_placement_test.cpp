/*
 * Checks the arithmetic that places the window, and the file that remembers its place. One part
 * finds the first size and position from the display's usable area, another decides whether a
 * remembered rectangle still fits a display, and the last saves and reloads that rectangle.
 */
#include "engine/backend/window_placement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/unique_test_dir.h"

namespace engine {

// Lets GoogleTest print a rectangle when a check fails. It has to stand outside the unnamed
// namespace, in the namespace of WindowRect, to be found by argument-dependent lookup.
void PrintTo(const WindowRect& r, std::ostream* os) { *os << r.w << "x" << r.h << "+" << r.x << "+" << r.y; }

namespace {

// The rectangles describe the window without its borders, and the first border is the top one: a
// panel of 32 and a title bar of 28 put the window at y 60.
struct FitCase {
  const char* name;
  WindowRect usable;
  WindowBorders borders;
  WindowRect expected;
};

// The content is 640 x 1136 (9 : 16 give or take).
const FitCase kFits[] = {
    {"1280 x 1024, no window manager: full height", {0, 0, 1280, 1024}, {}, {352, 0, 576, 1024}},
    {"a panel at the top and a title bar", {0, 32, 1280, 992}, {28, 1, 1, 1}, {369, 60, 542, 963}},
    {"a second display to the right", {1920, 0, 1080, 1920}, {}, {1920, 1, 1080, 1917}},
    {"a wide short screen takes its height", {0, 0, 2560, 700}, {}, {1083, 0, 394, 700}},
    {"a narrow tall one takes its width", {0, 0, 300, 2000}, {}, {0, 734, 300, 532}},
    {"a 4K screen in points (scaled twice): the same size as 1920 x 1080", {0, 0, 1920, 1080}, {}, {656, 0, 608, 1080}},
    {"borders larger than the screen: still a window", {0, 0, 10, 10}, {20, 20, 20, 20}, {20, 20, 1, 1}},
};

TEST(WindowPlacement, TheFirstWindowIsTheLargestOfTheContentsShapeThatFits) {
  // Sizes round down and the rest is shared by both sides: at 1024 high the width is 1024 x 640 /
  // 1136, so 576, and x is (1280 - 576) / 2 = 352. Borders that leave no room still give a size of
  // 1 x 1.
  for (const auto& c : kFits) EXPECT_EQ(fitWindow(640, 1136, c.usable, c.borders), c.expected) << c.name;
}

TEST(WindowPlacement, ARememberedPlaceIsKeptOnlyWhileItFitsADisplay) {
  const std::vector<WindowRect> displays = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
  // The frame counts too: a window at y 10 with a title bar of 30 would begin at -20, above the
  // display.
  const WindowBorders frame{30, 2, 2, 2};
  struct Case {
    const char* name;
    WindowRect r;
    bool fits;
  } cases[] = {
      {"inside the first", {100, 40, 450, 800}, true},
      {"inside the second", {1500, 40, 450, 800}, true},
      {"its title bar above the top", {100, 10, 450, 800}, false},
      {"across both displays", {1100, 40, 450, 800}, false},
      {"on a display that is gone", {4000, 40, 450, 800}, false},
      {"taller than the screen now", {100, 40, 450, 1100}, false},
      {"too small to be meant", {100, 40, 50, 80}, false},
  };
  // The last number is the smallest side accepted, so 50 x 80 is refused although it lies within
  // the first display.
  for (const auto& c : cases) EXPECT_EQ(fitsOneOf(c.r, frame, displays, 120), c.fits) << c.name;
}

TEST(WindowPlacement, ThePlaceIsSavedAndReadBackAndABadFileIsIgnored) {
  const auto dir = test_support::uniqueTestDir("window_place");
  std::filesystem::remove_all(dir);
  const std::string path = (dir / "config" / "quobs" / "window.json").string();
  EXPECT_EQ(loadWindowRect(path), std::nullopt) << "no file yet";
  // The directories don't exist yet, so saving has to create them. A negative x is a valid place
  // and must survive the round trip.
  ASSERT_TRUE(saveWindowRect(path, {-20, 40, 450, 800}));
  EXPECT_EQ(loadWindowRect(path), (WindowRect{-20, 40, 450, 800}));
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));

  // Beside text that isn't JSON, these are an array, a missing height, a word for a number, a
  // fraction, and a height too large for a 32-bit int. Each must give no rectangle at all, not a
  // partly filled one.
  for (const char* text : {"", "{", "[1,2,3,4]", R"({"x":1,"y":2,"width":3})",
                           R"({"x":1,"y":2,"width":"wide","height":4})", R"({"x":1.5,"y":2,"width":3,"height":4})",
                           R"({"x":1,"y":2,"width":3,"height":1e12})"}) {
    std::ofstream(path, std::ios::trunc) << text;
    EXPECT_EQ(loadWindowRect(path), std::nullopt) << text;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
