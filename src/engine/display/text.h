#pragma once

#include <cstdint>
#include <string>

#include "engine/display/display_object.h"

namespace engine {

/// Horizontal alignment of the lines of a text inside its box.
enum class Align { Left, Center, Right };

/// A text in a named font (resolved through fontconfig, e.g. "DejaVu Sans:bold") at size content
/// units. With wrapWidth > 0 the text breaks into lines inside a box that wide. Width and height
/// are measured from the font once the text is on a stage. Drawn in black unless setFillColor.
class Text : public DisplayObject {
 public:
  Text(std::string text, double x, double y, std::string font, double size, double wrapWidth = 0,
       Align align = Align::Center);

  const char* kindName() const override { return "text"; }
  bool notesOwnLook() const override { return true; }
  void draw(Renderer& renderer, const Affine& m, double alpha) const override;
  void describe(Description& out) const override;
  /// Measured width (the wrap width when wrapping) and height, in content units.
  double width() const override;
  double height() const override;

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::string& font() const { return font_; }
  /// A hash of text() and font(), made when they are set, for a frame to compare without reading them.
  std::uint64_t contentKey() const { return contentKey_; }
  double size() const { return size_; }
  void setSize(double size);
  double wrapWidth() const { return wrap_; }
  Align align() const { return align_; }
  void setAlign(Align align) { align_ = align; }

 private:
  void measure() const;
  void keyContent();
  std::string text_, font_;
  std::uint64_t contentKey_ = 0;
  double size_, wrap_;
  Align align_;
  mutable bool measured_ = false;
  mutable double mw_ = 0, mh_ = 0;
  // Assets::generation() of the measure: a face that arrives later measures the text again.
  mutable std::uint64_t measuredUnder_ = 0;
};

}  // namespace engine
