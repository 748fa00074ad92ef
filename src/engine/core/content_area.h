#pragma once

#include <string>

namespace engine {

/// Size of the logical screen in content units.
struct ContentSize {
  int width = 0;
  int height = 0;
  bool operator==(const ContentSize&) const = default;
};

/// Content area of a portrait screen of pixelWidth x pixelHeight: never narrower than 320 nor lower
/// than 480 (W = 320 when h/w > 1.5 else ceil(480 w / h); H = 480 when h/w < 1.5 else ceil(320 h / w)).
ContentSize contentAreaFor(int pixelWidth, int pixelHeight);

/// Uniform scale and offset that fit the content area inside a window, with bars where aspects differ.
struct Letterbox {
  double scale = 1;    ///< pixels per content unit
  double offsetX = 0;  ///< pixels from the window's left edge to content x = 0
  double offsetY = 0;  ///< pixels from the window's top edge to content y = 0

  /// Window pixel of a content point.
  double toPixelX(double x) const { return offsetX + x * scale; }
  double toPixelY(double y) const { return offsetY + y * scale; }
  /// Content point of a window pixel.
  double toContentX(double px) const { return (px - offsetX) / scale; }
  double toContentY(double py) const { return (py - offsetY) / scale; }
};

/// Letterbox of a content area shown in a window of windowWidth x windowHeight pixels.
Letterbox letterboxFor(ContentSize content, int windowWidth, int windowHeight);

/// Image variant suffix for a display scale: "@4x" from 3, "@2x" from 1.5, otherwise "".
std::string imageSuffixFor(double scale);

/// path with suffix put before its extension: ("a/b.png", "@2x") -> "a/b@2x.png".
std::string variantPath(const std::string& path, const std::string& suffix);

}  // namespace engine
