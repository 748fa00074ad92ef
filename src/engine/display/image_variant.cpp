/*
 * Picks which resolution of an image to decode and reads PNG or JPEG dimensions from the first
 * bytes of a file. The two halves share no state; the header reader tells the formats apart by
 * their signatures and gives nullopt on a short or malformed header.
 */
#include "engine/display/image_variant.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace engine {

int chooseVariant(double needed, double displayScale, VariantFiles files) {
  const int cap = displayScale >= 3 ? 4 : displayScale >= 1.5 ? 2 : 1;
  const std::array<std::pair<int, bool>, 3> all = {{{1, files.x1}, {2, files.x2}, {4, files.x4}}};
  // A hair of tolerance: art whose 1x size is a pixel short of its drawn size still counts as covering.
  constexpr double kSlack = 1.01;
  int largestAllowed = 0;
  for (const auto& [factor, exists] : all) {
    if (!exists || factor > cap) continue;
    // Factors rise, so the first that covers is the smallest: needed 2.01 still takes 2, since 2 *
    // 1.01 = 2.02.
    if (factor * kSlack >= needed) return factor;
    largestAllowed = factor;
  }
  if (largestAllowed) return largestAllowed;
  // Only files above the cap exist, and the smallest comes first.
  for (const auto& [factor, exists] : all)
    if (exists) return factor;
  return 0;
}

namespace {

std::uint32_t be32(const unsigned char* p) {
  // Widened before shifting, as a high byte moved 24 bits could overflow an int.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
int be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

std::optional<FilePixels> jpegSize(std::ifstream& in) {
  // Walk the marker segments to the first start-of-frame, which holds the size.
  unsigned char head[4];
  while (in.read(reinterpret_cast<char*>(head), 4)) {
    if (head[0] != 0xFF) return std::nullopt;
    const int marker = head[1];
    const int length = be16(head + 2);
    // The length counts its own two bytes; less than 2 would send the seek below backwards.
    if (length < 2) return std::nullopt;
    // C4, C8 and CC lie in the same range but do not start a frame.
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      unsigned char sof[5];
      if (!in.read(reinterpret_cast<char*>(sof), 5)) return std::nullopt;
      // One precision byte, then height before width.
      const FilePixels size{be16(sof + 3), be16(sof + 1)};
      if (size.width <= 0 || size.height <= 0) return std::nullopt;
      return size;
    }
    in.seekg(length - 2, std::ios::cur);
  }
  return std::nullopt;
}

}  // namespace

std::optional<FilePixels> readImageHeaderSize(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[24];
  // Two bytes only, so that for a JPEG the stream stands at the first segment after the start
  // marker.
  if (!in.read(reinterpret_cast<char*>(head), 2)) return std::nullopt;
  if (head[0] == 0xFF && head[1] == 0xD8) return jpegSize(in);
  if (!in.read(reinterpret_cast<char*>(head + 2), 22)) return std::nullopt;
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (int i = 0; i < 8; ++i)
    if (head[i] != kPng[i]) return std::nullopt;
  // IHDR must be the first chunk: 8 signature bytes and 4 of length put its type at 12, width at
  // 16 and height at 20.
  if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return std::nullopt;
  const std::uint32_t w = be32(head + 16), h = be32(head + 20);
  // PNG allows 2^31 - 1; a larger or zero size is a corrupt header, not a picture.
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
  return FilePixels{static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace engine
