/*
 * Computes a window rectangle that fits a display, tests a rectangle against the usable areas, and
 * keeps one in a small JSON file. Rectangles describe the inside of the window, so both geometry
 * functions account for the borders separately. Loading checks only that the four numbers are
 * whole and in range; size and position on a display are left to fitsOneOf.
 */
#include "engine/backend/window_placement.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

WindowRect fitWindow(int contentW, int contentH, const WindowRect& usable, const WindowBorders& borders) {
  const int roomW = std::max(1, usable.w - borders.left - borders.right);
  const int roomH = std::max(1, usable.h - borders.top - borders.bottom);
  const double cw = std::max(1, contentW), ch = std::max(1, contentH);
  // The tighter side decides: 320 x 480 content in a 1920 x 1000 area with a 40 point top border
  // has room 1920 x 960, so scale is min(6, 2) = 2 and the window is 640 x 960 at x = 640, y = 40.
  const double scale = std::min(roomW / cw, roomH / ch);
  WindowRect r;
  r.w = std::clamp(static_cast<int>(std::floor(cw * scale)), 1, roomW);
  r.h = std::clamp(static_cast<int>(std::floor(ch * scale)), 1, roomH);
  r.x = usable.x + borders.left + (roomW - r.w) / 2;
  r.y = usable.y + borders.top + (roomH - r.h) / 2;
  return r;
}

bool fitsOneOf(const WindowRect& r, const WindowBorders& b, const std::vector<WindowRect>& usable, int minSize) {
  if (r.w < minSize || r.h < minSize) return false;
  const int x0 = r.x - b.left, y0 = r.y - b.top, x1 = r.x + r.w + b.right, y1 = r.y + r.h + b.bottom;
  // The frame must fit a single area, so a window straddling two displays fails, as does an empty
  // list.
  return std::any_of(usable.begin(), usable.end(), [&](const WindowRect& u) {
    return x0 >= u.x && y0 >= u.y && x1 <= u.x + u.w && y1 <= u.y + u.h;
  });
}

std::optional<WindowRect> loadWindowRect(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed text gives a discarded value, which is_object() in the lambda
  // then rejects.
  const auto j = nlohmann::json::parse(text.str(), nullptr, false);
  auto whole = [&j](const char* key, int& out) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return false;
    const auto v = j[key].get<long long>();
    // The bound makes the narrowing to int lossless and keeps later sums of position and size far
    // from overflow.
    if (v < -100000 || v > 100000) return false;
    out = static_cast<int>(v);
    return true;
  };
  WindowRect r;
  if (!in || !whole("x", r.x) || !whole("y", r.y) || !whole("width", r.w) || !whole("height", r.h)) {
    logLine("window: ignoring the unreadable place in " + path);
    return std::nullopt;
  }
  return r;
}

bool saveWindowRect(const std::string& path, const WindowRect& r) {
  const std::filesystem::path file(path);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path temp = file.string() + ".new";
  {
    // The inner scope closes the stream before the rename, and the flush brings buffered write
    // errors out while the old file is still untouched.
    std::ofstream out(temp, std::ios::trunc);
    out << nlohmann::json{{"x", r.x}, {"y", r.y}, {"width", r.w}, {"height", r.h}}.dump() << '\n';
    if (!out.flush()) {
      logLine("window: could not write " + temp.string());
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    logLine("window: could not replace " + path + ": " + ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace engine
