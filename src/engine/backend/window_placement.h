#pragma once
// Where the window goes on the desktop: the first one as large as the display's usable area allows
// at the content's portrait shape, later ones where the player left it, as long as that still fits.

#include <optional>
#include <string>
#include <vector>

namespace engine {

/// A rectangle in desktop points.
struct WindowRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WindowRect&) const = default;
};

/// What the window manager adds around the window's inside.
struct WindowBorders {
  int top = 0, left = 0, bottom = 0, right = 0;
};

/// The largest window of the content's shape (contentW x contentH) whose frame fits usable, centred
/// in it; at least 1 x 1.
WindowRect fitWindow(int contentW, int contentH, const WindowRect& usable, const WindowBorders& borders);

/// True when the window `r` (its inside) with its borders lies whole within one of the usable areas
/// and is at least minSize points each way.
bool fitsOneOf(const WindowRect& r, const WindowBorders& borders, const std::vector<WindowRect>& usable,
               int minSize);

/// The remembered window in the JSON file at path; nullopt (and a log line when the file exists but
/// is unreadable or malformed) otherwise.
std::optional<WindowRect> loadWindowRect(const std::string& path);

/// Writes r to path (its directory made when missing), through a file beside it renamed over it so
/// an interrupted write leaves the old one; false and a log line on failure.
bool saveWindowRect(const std::string& path, const WindowRect& r);

}  // namespace engine
