#pragma once
// The piece sheet "images/game/dotSheet.png": 13 named frames packed on 135 x 135 content.
// Plain data, no engine, so tests and tools can read it without a screen.

#include <optional>
#include <string_view>
#include <vector>

namespace quobs {

/// One frame of the sheet: its name and its rectangle in content units (top-left corner, size).
struct SheetFrame {
  std::string_view name;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

/// The frames, numbered from 1 in alphabetical order of their names, and the sheet's content size.
struct SheetOptions {
  std::vector<SheetFrame> frames;
  int sheetContentWidth = 0;
  int sheetContentHeight = 0;
};

/// Path of the sheet's image, relative to the resources.
inline constexpr std::string_view kDotSheetPath = "images/game/dotSheet.png";

/// The 13 frames (frames[0] is frame 1) and the content size 135 x 135.
SheetOptions getSheet();

/// The frame number (1 to 13) of a frame name; a name outside the table gives none.
std::optional<int> getFrameIndex(std::string_view name);

}  // namespace quobs
