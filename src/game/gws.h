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

/// The 40 catalogue rows by name; the value is the row number (1 to 40).
enum class GwsRow : int {
  btnTime = 1,
  btnMove = 2,
  bgBtnRed = 3,
  bgBtnOrange = 4,
  sombrero = 5,
  bigote = 6,
  exit = 7,
  bgBtnSmallBlack = 8,
  plus = 9,
  bgBtn = 10,
  logros = 11,
  semicirculoUp = 12,
  semicirculoDown = 13,
  box = 14,
  bgMas = 15,
  barra = 16,
  atomize = 17,
  mix = 18,
  clone = 19,
  sombreroVerde = 20,
  sombreroAzul = 21,
  sombreroGris = 22,
  sombreroRosa = 23,
  sombreroAmarillo = 24,
  upgrate = 25,
  btnMove2 = 26,
  btnTime2 = 27,
  bg = 28,
  cloud = 29,
  boxLogro = 30,
  corona = 31,
  laurel = 32,
  medalla = 33,
  lazo = 34,
  estrella = 35,
  sombreroVerde2 = 36,
  podio = 37,
  desactive = 38,
  circuloUp = 39,
  circuloDown = 40,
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
  /// The record of a named row.
  const ImageRecord& row(GwsRow r) const { return row(static_cast<int>(r)); }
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
