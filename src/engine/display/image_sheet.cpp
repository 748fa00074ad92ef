/*
 * Holds the frame rectangles of a sheet and looks them up by 1-based number or by name, over one
 * list stored from 0.
 */
#include "engine/display/image_sheet.h"

namespace engine {

ImageSheet::ImageSheet(std::string path, std::vector<SheetFrame> frames, int sheetWidth, int sheetHeight)
    : path_(std::move(path)), frames_(std::move(frames)), sheetWidth_(sheetWidth), sheetHeight_(sheetHeight) {}

std::shared_ptr<ImageSheet> ImageSheet::uniform(std::string path, int frameWidth, int frameHeight, int count,
                                                int sheetWidth, int sheetHeight) {
  std::vector<SheetFrame> frames;
  // Whole frames only: a 256 wide sheet of 100 wide frames has 2 per row, so i = 3 lands at column
  // 1, row 1. A result of 0 yields no frames.
  const int perRow = frameWidth > 0 ? sheetWidth / frameWidth : 0;
  for (int i = 0; i < count && perRow > 0; ++i)
    frames.push_back({(i % perRow) * frameWidth, (i / perRow) * frameHeight, frameWidth, frameHeight, {}});
  return std::make_shared<ImageSheet>(std::move(path), std::move(frames), sheetWidth, sheetHeight);
}

const SheetFrame* ImageSheet::frame(int n) const {
  if (n < 1 || n > frameCount()) return nullptr;
  // Points into frames_, so it is valid only while the sheet lives.
  return &frames_[static_cast<std::size_t>(n - 1)];
}

std::optional<int> ImageSheet::frameIndex(const std::string& name) const {
  // With duplicate names the lowest number wins.
  for (std::size_t i = 0; i < frames_.size(); ++i)
    if (frames_[i].name == name) return static_cast<int>(i + 1);
  return std::nullopt;
}

}  // namespace engine
