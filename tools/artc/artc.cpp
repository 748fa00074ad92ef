// artc: renders one SVG source at 1x, 2x and 4x into "name.png", "name@2x.png" and
// "name@4x.png" (or ".jpg"). The SVG's own width and height are its size in content
// units, so the 1x image is exactly the size the screens draw it at. The square form renders
// one PNG of N x N pixels, for icon themes that want fixed sizes. The maskable form renders the
// source into the middle of an N x N square filled with one colour, for launchers that cut an
// icon to their own shape (the middle 80% is all they promise to keep).
//
//   artc <source.svg> <output path without extension> <png|jpg>
//   artc --square N <source.svg> <output.png>
//   artc --maskable N <#rrggbb> <source.svg> <output.png>

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kScales[] = {1, 2, 4};
// A maskable icon's safe zone is the circle of 80% of its size about the middle; the source's
// drawing keeps inside it with room to spare.
constexpr double kMaskableInset = 0.8;

struct Fail {
  std::string message;
};

std::string suffixFor(int scale) { return scale == 1 ? "" : "@" + std::to_string(scale) + "x"; }

struct Rgb {
  double r, g, b;
};

// The source over background (none: transparent), drawn inside the middle `inset` share of the image.
cairo_surface_t* render(RsvgHandle* handle, double width, double height, double scale,
                        const Rgb* background, double inset = 1) {
  const int w = static_cast<int>(std::lround(width * scale));
  const int h = static_cast<int>(std::lround(height * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  if (background) {
    cairo_set_source_rgb(cr, background->r, background->g, background->b);
    cairo_paint(cr);
  }
  RsvgRectangle viewport{w * (1 - inset) / 2, h * (1 - inset) / 2, w * inset, h * inset};
  GError* error = nullptr;
  const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
  cairo_destroy(cr);
  if (!ok) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    cairo_surface_destroy(surface);
    throw Fail{"cannot render: " + message};
  }
  cairo_surface_flush(surface);
  return surface;
}

void writeJpeg(cairo_surface_t* surface, const std::string& path) {
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* src = cairo_image_surface_get_data(surface);
  // Cairo keeps premultiplied native-endian ARGB; the surface is opaque, so only reorder.
  std::vector<guchar> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = row[x];
      guchar* out = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      out[0] = (p >> 16) & 0xff;
      out[1] = (p >> 8) & 0xff;
      out[2] = p & 0xff;
    }
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, w, h, w * 3,
                                               nullptr, nullptr);
  GError* error = nullptr;
  const bool ok = gdk_pixbuf_save(pixbuf, path.c_str(), "jpeg", &error, "quality", "92", nullptr);
  g_object_unref(pixbuf);
  if (!ok) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw Fail{"cannot write " + path + ": " + message};
  }
}

void writeImage(cairo_surface_t* surface, const std::string& path, bool jpeg) {
  if (jpeg) {
    writeJpeg(surface, path);
    return;
  }
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw Fail{"cannot write " + path};
  }
}

// Writes beside the target and renames, so a failed run never leaves a half image.
void writeAtomically(cairo_surface_t* surface, const std::string& path, const std::string& temp, bool jpeg) {
  try {
    writeImage(surface, temp, jpeg);
  } catch (...) {
    cairo_surface_destroy(surface);
    throw;
  }
  cairo_surface_destroy(surface);
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    throw Fail{"cannot move " + temp + " to " + path + ": " + ec.message()};
  }
}

RsvgHandle* openSource(const std::string& source, double& width, double& height) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(source.c_str(), &error);
  if (!handle) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw Fail{"cannot read " + source + ": " + message};
  }
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) || width < 1 || height < 1) {
    g_object_unref(handle);
    throw Fail{source + ": the svg element needs a width and a height in pixels"};
  }
  return handle;
}

void convert(const std::string& source, const std::string& base, const std::string& format) {
  const bool jpeg = format == "jpg";
  if (!jpeg && format != "png") {
    throw Fail{"unknown format '" + format + "' (png or jpg)"};
  }
  double width = 0;
  double height = 0;
  RsvgHandle* handle = openSource(source, width, height);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(base).parent_path(), ec);
  const std::string ext = jpeg ? ".jpg" : ".png";
  try {
    // JPEG has no alpha: flattened onto white, the colour of the screens behind it.
    const Rgb white{1, 1, 1};
    for (int scale : kScales) {
      cairo_surface_t* surface = render(handle, width, height, scale, jpeg ? &white : nullptr);
      writeAtomically(surface, base + suffixFor(scale) + ext, base + suffixFor(scale) + ".tmp" + ext, jpeg);
    }
  } catch (...) {
    g_object_unref(handle);
    throw;
  }
  g_object_unref(handle);
}

int parseSize(const std::string& sizeText) {
  char* end = nullptr;
  const long size = std::strtol(sizeText.c_str(), &end, 10);
  if (end == sizeText.c_str() || *end != '\0' || size < 1 || size > 4096) {
    throw Fail{"bad size '" + sizeText + "' (1 to 4096)"};
  }
  return static_cast<int>(size);
}

Rgb parseColour(const std::string& text) {
  auto hex = [&](std::size_t at) {
    const std::string pair = text.substr(at, 2);
    char* end = nullptr;
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (*end != '\0') throw Fail{"bad colour '" + text + "' (#rrggbb)"};
    return v / 255.0;
  };
  if (text.size() != 7 || text[0] != '#') throw Fail{"bad colour '" + text + "' (#rrggbb)"};
  return {hex(1), hex(3), hex(5)};
}

// The source's own size maps onto size x size pixels (a non-square source is stretched), its
// drawing inside the middle `inset` share, over background when there is one.
void convertSquare(int size, const std::string& source, const std::string& output, const Rgb* background,
                   double inset) {
  double width = 0;
  double height = 0;
  RsvgHandle* handle = openSource(source, width, height);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(output).parent_path(), ec);
  try {
    const double scale = static_cast<double>(size) / width;
    cairo_surface_t* surface = render(handle, width, width, scale, background, inset);
    writeAtomically(surface, output, output + ".tmp.png", false);
  } catch (...) {
    g_object_unref(handle);
    throw;
  }
  g_object_unref(handle);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string form = argc > 1 ? argv[1] : "";
  const bool square = argc == 5 && form == "--square";
  const bool maskable = argc == 6 && form == "--maskable";
  if (argc != 4 && !square && !maskable) {
    std::fprintf(stderr,
                 "usage: artc <source.svg> <output path without extension> <png|jpg>\n"
                 "       artc --square N <source.svg> <output.png>\n"
                 "       artc --maskable N <#rrggbb> <source.svg> <output.png>\n");
    return 2;
  }
  try {
    if (square) {
      convertSquare(parseSize(argv[2]), argv[3], argv[4], nullptr, 1);
    } else if (maskable) {
      const Rgb background = parseColour(argv[3]);
      convertSquare(parseSize(argv[2]), argv[4], argv[5], &background, kMaskableInset);
    } else {
      convert(argv[1], argv[2], argv[3]);
    }
  } catch (const Fail& fail) {
    std::fprintf(stderr, "artc: %s\n", fail.message.c_str());
    return 1;
  }
  return 0;
}
