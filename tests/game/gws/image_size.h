#pragma once
// Reads the pixel size of a PNG or JPEG from its header, so the asset tests need no image library.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace quobs::test {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

/// The size in a PNG's IHDR or a JPEG's first SOF marker; none when the file is missing or neither.
inline std::optional<PixelSize> imagePixelSize(const std::string& path) {
  // The header is near the start; a small read keeps the checks of many files quick.
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes(1 << 16);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  auto be16 = [&](size_t at) { return (bytes[at] << 8) | bytes[at + 1]; };
  auto be32 = [&](size_t at) { return static_cast<int>((uint32_t(bytes[at]) << 24) | (bytes[at + 1] << 16) |
                                                       (bytes[at + 2] << 8) | bytes[at + 3]); };
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() >= 24 && std::equal(kPng, kPng + 8, bytes.begin())) {
    return PixelSize{be32(16), be32(20)};
  }
  if (bytes.size() >= 4 && bytes[0] == 0xff && bytes[1] == 0xd8) {
    size_t at = 2;
    while (at + 9 < bytes.size() && bytes[at] == 0xff) {
      const int marker = bytes[at + 1];
      const size_t length = be16(at + 2);
      const bool isFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
      if (isFrame) {
        return PixelSize{be16(at + 7), be16(at + 5)};
      }
      at += 2 + length;
    }
  }
  return std::nullopt;
}

/// The file of path at scale 1, 2 or 4: "a/b.png" -> "a/b@2x.png".
inline std::string variantPath(const std::string& path, int scale) {
  if (scale == 1) return path;
  const size_t dot = path.rfind('.');
  return path.substr(0, dot) + "@" + std::to_string(scale) + "x" + path.substr(dot);
}

}  // namespace quobs::test
