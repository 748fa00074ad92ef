#include "engine/display/renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/display/draw_support.h"
#include "engine/display/shape_mesh.h"
#include "engine/display/text.h"
#include "engine/display/text_field.h"
#include "engine/display/text_layout.h"
#include "engine/display/text_textures.h"

namespace engine {

void Renderer::draw(const Text& o, const Affine& m, double alpha) {
  if (damage_.skip(o, m, alpha,
           Fingerprint()
               .add(o.contentKey())
               .add(o.size())
               .add(o.wrapWidth())
               .add(static_cast<int>(o.align())),
           o.width(), o.height(), scaledCopy(m, 1, 1, assets_.scale(), assets_.scale())))
    return;
  const double scale = assets_.scale();
  const int px = static_cast<int>(std::lround(o.size() * scale));
  const Faces faces = assets_.faces(o.font(), px);
  TTF_Font* f = faces.own;
  if (!f || o.text().empty()) return;
  const auto lines = layoutLines(faces, o.text(), o.wrapWidth() > 0 ? static_cast<int>(o.wrapWidth() * scale) : 0);
  const double boxW = o.width(), boxH = o.height();
  const double skip = TTF_FontLineSkip(f) / scale;
  double top = -boxH / 2;
  for (const auto& line : lines) {
    if (!line.empty()) {
      if (SDL_Texture* tex = texts_->get(o.font(), px, line, 0)) {
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        const double lw = tw / scale, lh = th / scale;
        double left = -boxW / 2;
        if (o.align() == Align::Center) left = -lw / 2;
        else if (o.align() == Align::Right) left = boxW / 2 - lw;
        const Affine lm = m * Affine::of(left + lw / 2, top + lh / 2, 0, 1, 1);
        drawImage(tex, lm, lw, lh, 0, 0, tw, th, o.fillColor(), alpha);
      }
    }
    top += skip;
  }
}

void Renderer::draw(const TextField& o, const Affine& m, double alpha) {
  if (damage_.skip(o, m, alpha,
           Fingerprint()
               .add(o.contentKey())
               .add(o.size())
               .add(o.hasFocus())
               .add(o.hasBackground())
               .add(o.centred()),
           o.width(), o.height(), scaledCopy(m, 1, 1, assets_.scale(), assets_.scale())))
    return;
  const double ps = pixelScaleOf(m);
  std::vector<MeshVertex> mesh;
  const auto box = transformed(rectOutline(o.width(), o.height()), m);
  if (o.hasBackground()) fillConvex(box, Color{1, 1, 1, 1}, mesh);
  if (o.hasBackground() || o.hasFocus()) {
    strokeClosed(box, std::max(1.0, ps), o.hasFocus() ? Color{0.2f, 0.45f, 0.9f, 1} : Color{0.6f, 0.6f, 0.6f, 1},
                 mesh);
  }
  drawMesh(sdl_, mesh, alpha);
  // An input method's composition shows after the text, underlined, until it is committed.
  const std::string full = o.text() + o.composition();
  const bool empty = full.empty();
  const std::string& shown = empty ? o.placeholder() : full;
  double composedFrom = 0;  // where the composition starts, in the field's units
  const double scale = assets_.scale();
  const int px = static_cast<int>(std::lround(o.size() * scale));
  double textRight = o.centred() ? 0 : -o.width() / 2 + 4;
  if (!shown.empty()) {
    if (SDL_Texture* tex = texts_->get(o.font(), px, shown, 0)) {
      int tw = 0, th = 0;
      SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
      const double lw = tw / scale, lh = th / scale;
      // Long text keeps its end in view, as a one-line field scrolls.
      const double room = o.width() - 8;
      double srcX = 0, shownW = lw;
      if (lw > room) {
        srcX = (lw - room) * scale;
        shownW = room;
      }
      const double left = o.centred() ? -shownW / 2 : -o.width() / 2 + 4;
      const Affine lm = m * Affine::of(left + shownW / 2, 0, 0, 1, 1);
      const Color c = empty ? Color{0.6f, 0.6f, 0.6f, 1} : o.fillColor();
      drawImage(tex, lm, shownW, lh, srcX, 0, shownW * scale, th, c, alpha);
      if (!empty) textRight = left + shownW;
      if (!o.composition().empty()) {
        int cw = 0;
        if (!o.text().empty())
          if (SDL_Texture* before = texts_->get(o.font(), px, o.text(), 0))
            SDL_QueryTexture(before, nullptr, nullptr, &cw, nullptr);
        composedFrom = left + std::max(0.0, (cw - srcX) / scale);
      }
    }
  }
  if (!o.composition().empty() && textRight > composedFrom) {
    std::vector<MeshVertex> underline;
    const double w = textRight - composedFrom;
    fillConvex(transformed(rectOutline(w, 1), m * Affine::of(composedFrom + w / 2, o.size() / 2, 0, 1, 1)),
               o.fillColor(), underline);
    drawMesh(sdl_, underline, alpha);
  }
  if (o.hasFocus()) {
    std::vector<MeshVertex> caret;
    fillConvex(transformed(rectOutline(1, o.size()), m * Affine::of(textRight + 1, 0, 0, 1, 1)), o.fillColor(),
               caret);
    drawMesh(sdl_, caret, alpha);
  }
}

}  // namespace engine
