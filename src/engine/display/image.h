#pragma once

#include <memory>
#include <string>

#include "engine/display/display_object.h"
#include "engine/display/image_sheet.h"

namespace engine {

/// An image file (relative to the resources, e.g. "images/menu/bg.png") or one frame of a sheet, drawn
/// at width x height content units. The "@2x"/"@4x" variant is chosen by the display scale when it
/// exists. A missing file logs one line and draws nothing.
class Image : public DisplayObject {
 public:
  /// The file drawn at w x h; w or h <= 0 takes the file's own 1x size.
  Image(std::string path, double w = 0, double h = 0);
  /// Frame n (1-based) of sheet, drawn at w x h; w or h <= 0 takes the frame's size.
  Image(std::shared_ptr<const ImageSheet> sheet, int frame, double w = 0, double h = 0);

  const char* kindName() const override { return "image"; }
  bool notesOwnLook() const override { return true; }
  void draw(Renderer& renderer, const Affine& m, double alpha) const override;
  void describe(Description& out) const override;
  double width() const override;
  double height() const override;
  void setSize(double w, double h) { w_ = w; h_ = h; }

  /// The file path (the sheet's path for a sheet frame).
  const std::string& path() const;
  /// The sheet, null for a plain file.
  const std::shared_ptr<const ImageSheet>& sheet() const { return sheet_; }
  /// Frame number within the sheet, 0 for a plain file.
  int frame() const { return frame_; }
  /// Shows another frame of the sheet (size unchanged).
  void setFrame(int n) { frame_ = n; }
  /// Drawn in grey scale (the luminance of the tinted image) while true.
  void setGrayscale(bool grey) { grayscale_ = grey; }
  bool grayscale() const { return grayscale_; }

 private:
  void setStage(Stage* stage) override;
  std::string path_;
  std::shared_ptr<const ImageSheet> sheet_;
  int frame_ = 0;
  double w_, h_;
  bool grayscale_ = false;
};

}  // namespace engine
