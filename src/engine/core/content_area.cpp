#include "engine/core/content_area.h"

#include <algorithm>

namespace engine {

namespace {
// ceil(a / b) for positive integers, exact where floating point would round 568 up to 569.
long long ceilDiv(long long a, long long b) { return (a + b - 1) / b; }
}  // namespace

ContentSize contentAreaFor(int pixelWidth, int pixelHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0) return {320, 480};
  const long long w = pixelWidth, h = pixelHeight;
  // r = h / w compared with 1.5 as 2h against 3w, so r = 1.5 exactly is neither above nor below.
  ContentSize size;
  size.width = 2 * h > 3 * w ? 320 : static_cast<int>(ceilDiv(480 * w, h));
  size.height = 2 * h < 3 * w ? 480 : static_cast<int>(ceilDiv(320 * h, w));
  return size;
}

Letterbox letterboxFor(ContentSize content, int windowWidth, int windowHeight) {
  Letterbox box;
  if (content.width <= 0 || content.height <= 0 || windowWidth <= 0 || windowHeight <= 0) return box;
  box.scale = std::min(static_cast<double>(windowWidth) / content.width,
                       static_cast<double>(windowHeight) / content.height);
  box.offsetX = (windowWidth - content.width * box.scale) / 2;
  box.offsetY = (windowHeight - content.height * box.scale) / 2;
  return box;
}

std::string imageSuffixFor(double scale) {
  if (scale >= 3) return "@4x";
  if (scale >= 1.5) return "@2x";
  return "";
}

std::string variantPath(const std::string& path, const std::string& suffix) {
  if (suffix.empty()) return path;
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

}  // namespace engine
