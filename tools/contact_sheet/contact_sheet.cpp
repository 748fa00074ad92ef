// contact_sheet: draws every generated image on one PNG, for looking at the art.
// Each image sits on a checkered tile (so white art on transparency shows) with
// its name under it; a first row puts the pieces together from the piece sheet's
// frames the way the board does, plain and highlighted.
//
//   contact_sheet <images dir> <out.png> [1|2|4 [largest side in pixels]]
//
// The last argument shrinks every image to at most that size, to see badges as lists show them.

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/scripts/dotSheet.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTile = 180;
constexpr int kLabel = 16;
constexpr int kColumns = 8;

struct Rgb {
  double r, g, b;
};

void checker(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  for (int j = 0; j * 10 < h; ++j) {
    for (int i = 0; i * 10 < w; ++i) {
      const double v = (i + j) % 2 ? 0.62 : 0.72;
      cairo_set_source_rgb(cr, v, v, v);
      cairo_rectangle(cr, x + i * 10, y + j * 10, 10, 10);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

void label(cairo_t* cr, double x, double y, const std::string& text) {
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 9);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

// Draws one frame of the sheet centred at (cx, cy), multiplied by a tint as the engine's fill colour does.
void drawFrame(cairo_t* cr, cairo_surface_t* sheet, double scale, const quobs::SheetFrame& f, double cx,
               double cy, Rgb tint, double opacity) {
  const int w = static_cast<int>(f.width * scale);
  const int h = static_cast<int>(f.height * scale);
  cairo_surface_t* piece = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* pc = cairo_create(piece);
  cairo_set_source_surface(pc, sheet, -f.x * scale, -f.y * scale);
  cairo_paint(pc);
  // Multiply the colour channels by the tint, keeping the frame's alpha.
  cairo_set_operator(pc, CAIRO_OPERATOR_MULTIPLY);
  cairo_set_source_rgb(pc, tint.r, tint.g, tint.b);
  cairo_paint(pc);
  cairo_set_operator(pc, CAIRO_OPERATOR_DEST_IN);
  cairo_set_source_surface(pc, sheet, -f.x * scale, -f.y * scale);
  cairo_paint(pc);
  cairo_destroy(pc);
  cairo_set_source_surface(cr, piece, cx - w / 2.0, cy - h / 2.0);
  cairo_paint_with_alpha(cr, opacity);
  cairo_surface_destroy(piece);
}

const quobs::SheetFrame& frame(const quobs::SheetOptions& sheet, std::string_view name) {
  return sheet.frames[static_cast<size_t>(*quobs::getFrameIndex(name) - 1)];
}

// The pieces of the board: dot ring, dot, hat background and hat, settled 15 above the dot.
void drawPieces(cairo_t* cr, const fs::path& dir, int scale, double top) {
  const std::string suffix = scale == 1 ? "" : "@" + std::to_string(scale) + "x";
  cairo_surface_t* sheet = cairo_image_surface_create_from_png((dir / ("game/dotSheet" + suffix + ".png")).c_str());
  if (cairo_surface_status(sheet) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "contact_sheet: no piece sheet in %s\n", dir.c_str());
    cairo_surface_destroy(sheet);
    return;
  }
  const quobs::SheetOptions options = quobs::getSheet();
  struct Kind {
    const char* name;
    Rgb colour;
  };
  const Kind kinds[] = {{"green", {0.313, 0.87, 0.447}},
                        {"orange", {1, 0.584, 0}},
                        {"blue", {0, 0.478, 1}},
                        {"red", {1, 0.231, 0.188}},
                        {"bomba", {0, 0, 0}}};
  const double pitch = 46.0 * scale;
  checker(cr, 0, top, kColumns * kTile, 2 * pitch + 20);
  for (int highlighted = 0; highlighted < 2; ++highlighted) {
    for (int k = 0; k < 5; ++k) {
      const Kind& kind = kinds[k];
      const std::string name = std::string("hat_") + kind.name;
      const double cx = 20 + pitch * (k + 0.5);
      const double cy = top + 10 + pitch * (highlighted + 0.6);
      const Rgb white{1, 1, 1};
      const bool isBomb = k == 4;
      // activeMrHat: a bomb's ring and hat background turn red; other pieces show their colour there.
      const Rgb ring = !highlighted ? white : isBomb ? Rgb{1, 0, 0} : kind.colour;
      const Rgb dot = highlighted && !isBomb ? white : kind.colour;
      const double dotOpacity = highlighted && !isBomb ? 0.5 : 1.0;
      drawFrame(cr, sheet, scale, frame(options, "dot_bg"), cx, cy, ring, 1);
      drawFrame(cr, sheet, scale, frame(options, "dot"), cx, cy, dot, dotOpacity);
      const double hatY = cy - 15 * scale;
      drawFrame(cr, sheet, scale, frame(options, "bg_" + name), cx, hatY, ring, 1);
      drawFrame(cr, sheet, scale, frame(options, name), cx, hatY, white, 1);
      if (isBomb) {
        drawFrame(cr, sheet, scale, frame(options, "mecha"), cx + 5 * scale, hatY - 5 * scale, white, 1);
      }
    }
  }
  cairo_surface_destroy(sheet);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: contact_sheet <images dir> <out.png> [1|2|4 [largest side]]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  const int scale = argc >= 4 ? std::atoi(argv[3]) : 1;
  const double largest = argc == 5 ? std::atof(argv[4]) : kTile - 12;
  if (scale != 1 && scale != 2 && scale != 4) {
    std::fprintf(stderr, "contact_sheet: scale must be 1, 2 or 4\n");
    return 2;
  }
  const std::string suffix = scale == 1 ? "" : "@" + std::to_string(scale) + "x";

  std::error_code ec;
  std::vector<fs::path> images;
  for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
    const fs::path& p = entry.path();
    const std::string stem = p.stem().string();
    const bool ours = scale == 1 ? stem.find('@') == std::string::npos
                                 : stem.size() > suffix.size() && stem.ends_with(suffix);
    if (entry.is_regular_file() && p.extension() == ".png" && ours) {
      images.push_back(p);
    }
  }
  if (ec || images.empty()) {
    std::fprintf(stderr, "contact_sheet: no images in %s\n", dir.c_str());
    return 1;
  }
  std::sort(images.begin(), images.end());

  const double piecesHeight = 2 * 46.0 * scale + 40;
  const int rows = static_cast<int>((images.size() + kColumns - 1) / kColumns);
  const int width = kColumns * kTile;
  const int height = static_cast<int>(piecesHeight) + rows * (kTile + kLabel);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(out);
  cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
  cairo_paint(cr);
  drawPieces(cr, dir, scale, 10);

  for (size_t n = 0; n < images.size(); ++n) {
    const double x = static_cast<double>(n % kColumns) * kTile;
    const double y = piecesHeight + static_cast<double>(n / kColumns) * (kTile + kLabel);
    checker(cr, x + 4, y + 4, kTile - 8, kTile - 8);
    cairo_surface_t* image = cairo_image_surface_create_from_png(images[n].c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      const double w = cairo_image_surface_get_width(image);
      const double h = cairo_image_surface_get_height(image);
      // Shrink what does not fit; never enlarge, so small icons show their real pixels.
      const double fit = std::min(1.0, std::min<double>(largest, kTile - 12) / std::max(w, h));
      cairo_save(cr);
      cairo_translate(cr, x + (kTile - w * fit) / 2, y + (kTile - h * fit) / 2);
      cairo_scale(cr, fit, fit);
      cairo_set_source_surface(cr, image, 0, 0);
      // Smooth shrinking, as a GPU's filtered texture would look.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
    } else {
      std::fprintf(stderr, "contact_sheet: cannot read %s\n", images[n].c_str());
    }
    cairo_surface_destroy(image);
    label(cr, x + 6, y + kTile + 10, fs::relative(images[n], dir).string());
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(out, argv[2]) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(out);
  if (!ok) {
    std::fprintf(stderr, "contact_sheet: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
