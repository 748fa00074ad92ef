#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// One frame of a sheet, a rectangle in the sheet's 1x pixels, with an optional name.
struct SheetFrame {
  int x = 0, y = 0, width = 0, height = 0;
  std::string name;
};

/// An image file cut into frames. Frames are numbered from 1 in the order given. The rectangles are in
/// the 1x sheet's pixels (sheetWidth x sheetHeight); "@2x"/"@4x" variants are cut in proportion.
class ImageSheet {
 public:
  /// A sheet with the given frames.
  ImageSheet(std::string path, std::vector<SheetFrame> frames, int sheetWidth, int sheetHeight);
  /// A sheet of count frames of frameWidth x frameHeight, left to right, then top to bottom.
  static std::shared_ptr<ImageSheet> uniform(std::string path, int frameWidth, int frameHeight,
                                             int count, int sheetWidth, int sheetHeight);

  const std::string& path() const { return path_; }
  /// Number of frames.
  int frameCount() const { return static_cast<int>(frames_.size()); }
  /// Frame number n, 1-based; null when out of range.
  const SheetFrame* frame(int n) const;
  /// Number of the frame called name, nullopt when none.
  std::optional<int> frameIndex(const std::string& name) const;
  int sheetWidth() const { return sheetWidth_; }
  int sheetHeight() const { return sheetHeight_; }

 private:
  std::string path_;
  std::vector<SheetFrame> frames_;
  int sheetWidth_, sheetHeight_;
};

}  // namespace engine
