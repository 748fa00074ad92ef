#include "engine/display/damage.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace engine {

PixelRect overlap(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

PixelRect hull(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Fingerprint& Fingerprint::add(const void* bytes, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    mix(word);
  }
  // The last bytes, with their count, so that a shorter input is never a longer one's prefix.
  std::uint64_t tail = n;
  for (std::size_t i = 0; i < n; ++i) tail |= static_cast<std::uint64_t>(p[i]) << (8 * (i + 1));
  return mix(tail);
}

Fingerprint& Fingerprint::add(std::string_view s) {
  add(static_cast<int>(s.size()));
  return add(s.data(), s.size());
}

std::vector<PixelRect> damageBetween(const std::vector<PaintItem>& before, const std::vector<PaintItem>& after) {
  std::vector<PixelRect> damage;
  if (before == after) return damage;
  std::unordered_map<const void*, std::size_t> where;
  where.reserve(before.size());
  for (std::size_t i = 0; i < before.size(); ++i) where.emplace(before[i].object, i);
  std::vector<bool> matched(before.size(), false);
  // Unchanged objects must keep their order: one drawn behind an object it used to cover is
  // drawn again where it lies.
  std::size_t lastKept = 0;
  bool anyKept = false;
  for (const PaintItem& now : after) {
    const auto it = where.find(now.object);
    // An object drawn twice in a frame matches once; its other calls count as new.
    if (it == where.end() || matched[it->second]) {
      damage.push_back(now.box);
      continue;
    }
    const std::size_t i = it->second;
    matched[i] = true;
    const PaintItem& was = before[i];
    if (was.look != now.look || was.box != now.box) {
      damage.push_back(was.box);
      damage.push_back(now.box);
      continue;
    }
    if (anyKept && i < lastKept) damage.push_back(now.box);
    else lastKept = i;
    anyKept = true;
  }
  for (std::size_t i = 0; i < before.size(); ++i)
    if (!matched[i]) damage.push_back(before[i].box);
  std::erase_if(damage, [](const PixelRect& b) { return b.empty(); });
  return damage;
}

namespace {

// Drawing a region again walks the whole tree, which costs about what drawing this many pixels of
// a busy board does (measured on the game's frames).
constexpr long kRegionWalkPixels = 1024;

// Two boxes join when they meet, or when the pixels their joint box adds cost less than a second
// walk of the tree: the bombs' turning fuses, a row apart, stay small regions of their own.
bool worthJoining(const PixelRect& a, const PixelRect& b) {
  const PixelRect grown{a.x0 - 1, a.y0 - 1, a.x1 + 1, a.y1 + 1};
  if (!overlap(grown, b).empty()) return true;
  return hull(a, b).area() <= a.area() + b.area() + kRegionWalkPixels;
}

}  // namespace

std::vector<PixelRect> mergeRegions(std::vector<PixelRect> boxes, const PixelRect& screen, std::size_t maxRegions) {
  std::vector<PixelRect> regions;
  for (const PixelRect& b : boxes) {
    const PixelRect cut = overlap(b, screen);
    if (!cut.empty()) regions.push_back(cut);
  }
  // Join until no pair is worth joining; each join may make new pairs worth it.
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < regions.size() && !joined; ++i)
      for (std::size_t j = i + 1; j < regions.size(); ++j)
        if (worthJoining(regions[i], regions[j])) {
          regions[i] = hull(regions[i], regions[j]);
          regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
          break;
        }
  }
  long total = 0;
  for (const PixelRect& r : regions) total += r.area();
  if (regions.size() > maxRegions || total * 10 > screen.area() * 6) {
    PixelRect all;
    for (const PixelRect& r : regions) all = hull(all, r);
    // Most of the screen: one plain full redraw.
    if (all.area() * 10 > screen.area() * 6) all = screen;
    regions = all.empty() ? std::vector<PixelRect>{} : std::vector<PixelRect>{all};
  }
  return regions;
}

}  // namespace engine
