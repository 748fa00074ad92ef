#pragma once

#include <optional>
#include <string>

namespace engine {

/// Which of an image's files exist: the 1x file, its "@2x" and its "@4x" variant.
struct VariantFiles {
  bool x1 = false, x2 = false, x4 = false;
  bool any() const { return x1 || x2 || x4; }
};

/// The variant factor (1, 2 or 4) to decode for an image whose drawn size needs `needed` pixels per
/// pixel of its 1x file (drawn size in content units / 1x size x display scale): the smallest
/// existing variant that covers it, never above the display's own variant ("@2x" from a scale of
/// 1.5, "@4x" from 3), so a badge drawn at a quarter of its 1x size on a scale-2 display takes the
/// 1x file. When none covers, the largest existing one up to the display's; when only larger ones
/// exist, the smallest of those. 0 when no file exists.
int chooseVariant(double needed, double displayScale, VariantFiles files);

/// Pixel size of an image file read from its header (PNG or JPEG) without decoding it.
struct FilePixels {
  int width = 0, height = 0;
};
/// nullopt when the file cannot be read or is neither PNG nor JPEG.
std::optional<FilePixels> readImageHeaderSize(const std::string& file);

}  // namespace engine
