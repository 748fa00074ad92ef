/*
 * Keeps the game's table of images, each with a path, two numbers and a tint that most rows leave
 * empty. loadImages builds the table in code, reading no file, and Catalogue::row looks entries up
 * by number. badgePath stands apart from the table and only makes a path from a bare name.
 */
#include "game/gws.h"

#include <stdexcept>
#include <utility>

namespace quobs {

Catalogue::Catalogue(std::vector<ImageRecord> rows) : rows_(std::move(rows)) {}

const ImageRecord& Catalogue::row(int n) const {
  // Rows count from 1, so row(1) is rows_[0], and 0 is refused. The test comes before the cast to
  // size_t, which would turn a negative index into a huge one.
  if (n < 1 || n > size()) {
    throw std::out_of_range("catalogue has no row " + std::to_string(n));
  }
  return rows_[static_cast<size_t>(n - 1)];
}

// A row's number is its place in this list, 1 to 40, so inserting or moving a row renumbers those
// after it; new ones belong at the end. A path does not identify a row: bg_btn.png stands in rows
// 3, 4, 8 and 10 with different tints or sizes.
Catalogue loadImages() {
  // Rows 31 to 35 are small badge ornaments whose names are ours to choose.
  return Catalogue({
      {"images/menu/btn_time.png", 30, 8, {}},
      {"images/menu/btn_move.png", 25, 19, {}},
      {"images/menu/bg_btn.png", 42, 42, Tint{0.768, 0.341, 0.317}},
      {"images/menu/bg_btn.png", 42, 42, Tint{0.945, 0.694, 0.309}},
      {"images/menu/sombrero.png", 152, 119, {}},
      {"images/menu/bigote.png", 74, 20, {}},
      {"images/menu/exit.png", 34, 35, {}},
      {"images/menu/bg_btn.png", 23, 23, Tint{0, 0, 0}},
      {"images/menu/plus.png", 22, 20, {}},
      {"images/menu/bg_btn.png", 42, 42, {}},
      {"images/menu/logros.png", 25, 26, {}},
      {"images/menu/semicirculo_up.png", 150, 91, {}},
      {"images/menu/semicirculo_down.png", 148, 60, {}},
      {"images/menu/box.png", 41, 39, {}},
      {"images/menu/bg_mas.png", 200, 44, {}},
      {"images/menu/barra.png", 241, 12, {}},
      {"images/menu/atomize.png", 38, 38, {}},
      {"images/menu/mix.png", 38, 38, {}},
      {"images/menu/clone.png", 38, 38, {}},
      {"images/menu/sombrero_verde.png", 33, 21, {}},
      {"images/menu/sombrero_azul.png", 29, 22, {}},
      {"images/menu/sombrero_gris.png", 37, 22, {}},
      {"images/menu/sombrero_rosa.png", 33, 23, {}},
      {"images/menu/sombrero_amarillo.png", 37, 22, {}},
      {"images/menu/upgrate.png", 57, 39, {}},
      {"images/menu/btn_move_2.png", 38, 38, {}},
      {"images/menu/btn_time_2.png", 38, 38, {}},
      {"images/menu/bg.png", 360, 570, {}},
      {"images/menu/cloud.png", 128, 95, {}},
      {"images/logros/box_logro.png", 240, 59, {}},
      {"images/logros/corona.png", 50, 38, {}},
      {"images/logros/laurel.png", 47, 36, {}},
      {"images/logros/medalla.png", 33, 38, {}},
      {"images/logros/lazo.png", 32, 44, {}},
      {"images/logros/estrella.png", 32, 34, {}},
      {"images/menu/sombrero_verde_2.png", 33, 21, {}},
      {"images/menu/podio.png", 38, 40, {}},
      {"images/menu/desactive.png", 38, 38, {}},
      {"images/menu/circulo_up.png", 237, 118, {}},
      {"images/menu/circulo_down.png", 237, 118, {}},
  });
}

// "corona" gives "images/logros/corona.png", the path of row 31. The name goes in as it is,
// without folder or extension, and is not checked against the table.
std::string badgePath(std::string_view imagen) {
  std::string path = "images/logros/";
  path += imagen;
  path += ".png";
  return path;
}

}  // namespace quobs
