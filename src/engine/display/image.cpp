/*
 * Settles the size an image is drawn at and hands the drawing to the renderer. A size of 0 or less
 * is filled in from the sheet frame at construction, or for a plain file when the object reaches a
 * stage with assets.
 */
#include "engine/display/image.h"

#include "engine/display/assets.h"
#include "engine/display/renderer.h"
#include "engine/display/stage.h"

namespace engine {

Image::Image(std::string path, double w, double h) : path_(std::move(path)), w_(w), h_(h) {}

Image::Image(std::shared_ptr<const ImageSheet> sheet, int frame, double w, double h)
    : sheet_(std::move(sheet)), frame_(frame), w_(w), h_(h) {
  if (sheet_) {
    path_ = sheet_->path();
    // A frame number out of range leaves the size as given.
    if (const SheetFrame* f = sheet_->frame(frame_)) {
      if (w_ <= 0) w_ = f->width;
      if (h_ <= 0) h_ = f->height;
    }
  }
}

const std::string& Image::path() const { return path_; }

void Image::setStage(Stage* stage) {
  DisplayObject::setStage(stage);
  // A plain file without a given size takes its own size once there are assets to ask.
  if (stage && !sheet_ && (w_ <= 0 || h_ <= 0) && stage->assets()) {
    // Each side is filled on its own, so a given width survives; without an answer, the next
    // setStage asks again.
    if (auto size = stage->assets()->imageSize(path_)) {
      if (w_ <= 0) w_ = size->width;
      if (h_ <= 0) h_ = size->height;
    }
  }
}

double Image::width() const { return w_ > 0 ? w_ : 0; }
double Image::height() const { return h_ > 0 ? h_ : 0; }

void Image::draw(Renderer& renderer, const Affine& m, double alpha) const { renderer.draw(*this, m, alpha); }

void Image::describe(Description& out) const {
  out.image = path();
  if (sheet()) out.frame = frame();
}

}  // namespace engine
