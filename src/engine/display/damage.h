#pragma once
// What changed between two frames: each drawn object as a box of pixels and a fingerprint of how it
// looks, compared frame to frame into the regions that need drawing again.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace engine {

/// A box of pixels, [x0, x1) x [y0, y1); empty when either side is not positive.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
  bool operator==(const PixelRect&) const = default;
};

/// Overlap of two boxes (empty when they do not meet).
PixelRect overlap(const PixelRect& a, const PixelRect& b);
/// Smallest box holding both (an empty one adds nothing).
PixelRect hull(const PixelRect& a, const PixelRect& b);

/// A 64-bit hash built up from the values that decide how something looks, a word at a time (every
/// frame hashes each object drawn). Each step is invertible, so two inputs of the same length that
/// differ in one word never hash alike.
class Fingerprint {
 public:
  Fingerprint& add(const void* bytes, std::size_t n);
  Fingerprint& add(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return mix(bits);
  }
  Fingerprint& add(int v) { return mix(static_cast<std::uint32_t>(v)); }
  /// A hash made earlier (a text's content key).
  Fingerprint& add(std::uint64_t v) { return mix(v); }
  Fingerprint& add(bool v) { return mix(v ? 1 : 0); }
  Fingerprint& add(const void* p) { return mix(reinterpret_cast<std::uintptr_t>(p)); }
  /// Adds the text and its length (so "ab"+"c" differs from "a"+"bc").
  Fingerprint& add(std::string_view s);
  std::uint64_t value() const { return h_; }

 private:
  Fingerprint& mix(std::uint64_t word) {
    h_ = (h_ ^ word) * 0x9E3779B97F4A7C15ull;
    h_ ^= h_ >> 29;
    return *this;
  }
  std::uint64_t h_ = 1469598103934665603ull;
};

/// One drawing call of a frame: who drew (identity only), how it looked, where it can reach.
struct PaintItem {
  const void* object = nullptr;
  std::uint64_t look = 0;
  PixelRect box;
  /// Drawn differently when a clip edge cuts it (a scaled copy), so a region that reaches into it
  /// must hold all of it.
  bool whole = false;
  bool operator==(const PaintItem&) const = default;
};

/// Boxes to draw again to turn frame `before` into frame `after` (both back to front): the old
/// and new places of whatever changed, appeared or went, and the places of objects whose order
/// changed. Empty when the two frames draw the same.
std::vector<PixelRect> damageBetween(const std::vector<PaintItem>& before, const std::vector<PaintItem>& after);

/// Merges boxes into at most maxRegions regions that cover them all, each inside screen: boxes
/// that overlap or touch, or whose joint box wastes little, become one; a region covering most of
/// the screen becomes the whole screen.
std::vector<PixelRect> mergeRegions(std::vector<PixelRect> boxes, const PixelRect& screen, std::size_t maxRegions);

}  // namespace engine
