#pragma once
// Pixels of regions as they were painted, kept by what was drawn into them: a region that comes
// back looking as it did a few frames before (a fuse turning through its three angles) is copied
// from those pixels rather than painted again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/display/damage.h"

struct SDL_Surface;

namespace engine {

class RegionCache {
 public:
  /// Writes into surface the pixels kept for region when they were painted from exactly items
  /// (back to front) under setting; false, and nothing written, when none are kept.
  bool restore(const PixelRect& region, const std::vector<PaintItem>& items, std::uint64_t setting,
               SDL_Surface* surface);
  /// Keeps region's pixels from surface, just painted from items under setting. A region larger
  /// than kLargestRegion pixels, or a surface not of 32-bit pixels, is not kept. The least
  /// recently used go once more than kMostRegions or kMostPixels are kept.
  void keep(const PixelRect& region, const std::vector<PaintItem>& items, std::uint64_t setting,
            const SDL_Surface* surface);
  /// Forgets every region (what was drawn from the same items may now look different).
  void clear() { entries_.clear(); }
  /// Regions restored since the start, for the benchmarks and tests.
  std::size_t restored() const { return restored_; }

  static constexpr long kLargestRegion = 96 * 1024;
  static constexpr std::size_t kMostRegions = 24;
  static constexpr long kMostPixels = 1024 * 1024;

 private:
  struct Entry {
    PixelRect region;
    std::uint64_t setting = 0, digest = 0;
    std::vector<PaintItem> items;
    std::vector<std::uint32_t> pixels;
    std::uint64_t used = 0;
  };
  Entry* find(const PixelRect& region, const std::vector<PaintItem>& items, std::uint64_t setting,
              std::uint64_t digest);
  std::vector<Entry> entries_;
  std::uint64_t clock_ = 0;
  std::size_t restored_ = 0;
};

}  // namespace engine
