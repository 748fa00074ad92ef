#pragma once
// The asset catalogue: the shared pictures of the screens, by row number.
// Plain data, no engine, so tests and tools can read it without a screen.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quobs {

/// A colour with each channel from 0 to 1.
struct Tint {
  double R = 1.0;
  double G = 1.0;
  double B = 1.0;
};

/// One catalogue row: a path relative to the resources and the size in content units at which screens draw it.
struct ImageRecord {
  std::string path;
  int width = 0;
  int height = 0;
  /// A tint carried by the row; no screen applies it.
  std::optional<Tint> tint;
};

/// The catalogue list; rows are numbered from 1, as the screens name them.
class Catalogue {
 public:
  /// Takes the rows in order; rows()[0] is row 1.
  explicit Catalogue(std::vector<ImageRecord> rows);

  /// The record of row n (1 to size()); throws std::out_of_range for any other n.
  const ImageRecord& row(int n) const;
  /// The number of rows.
  int size() const { return static_cast<int>(rows_.size()); }
  /// Every row in order, row 1 first.
  const std::vector<ImageRecord>& rows() const { return rows_; }

 private:
  std::vector<ImageRecord> rows_;
};

/// The catalogue of 40 rows that start-up puts into the scene context as gWS.
Catalogue loadImages();

/// The number of leading rows the start-up preload loads (rows 1 to 30).
inline constexpr int kPreloadedRows = 30;

/// The badge file of an achievement record: "images/logros/" + imagen + ".png".
std::string badgePath(std::string_view imagen);

}  // namespace quobs
