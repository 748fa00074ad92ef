#pragma once
// The one door from a platform's events into the game: what a backend delivers, and the little it
// asks back about the field being edited. The app answers it; a backend sees nothing else of it.

#include <optional>
#include <string>

#include "engine/input/keys.h"
#include "engine/input/touch.h"

namespace engine {

enum class WindowChange;

/// The text field being edited, as a platform's text input needs it.
struct EditedField {
  /// Its bounds in output pixels, where the input method's candidate list opens.
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  /// The input method is composing: Backspace and Enter edit or commit its text, not the field's.
  bool composing = false;
};

/// What a backend delivers its input to.
class InputSink {
 public:
  virtual ~InputSink() = default;
  /// The game's one touch at an output pixel; one that begins takes the keyboard's focus ring away.
  virtual void touch(TouchPhase phase, double pixelX, double pixelY) = 0;
  /// A key pressed or released, by its lower-case name.
  virtual void key(const KeyEvent& event) = 0;
  /// Text typed into the edited field; false when there is none or the text is not UTF-8.
  virtual bool type(const std::string& utf8) = 0;
  /// The input method's composition so far.
  virtual void compose(const std::string& utf8) = 0;
  /// The window's focus or minimised state changed.
  virtual void windowChanged(WindowChange change) = 0;
  /// The output's pixels were lost or uncovered: the next frame is drawn and shown whole.
  virtual void invalidateFrame() = 0;
  /// Files the game found missing may be there now (a browser's package fetched after the start).
  virtual void filesArrived() = 0;
  /// The field being edited, if any.
  virtual std::optional<EditedField> editedField() const = 0;
};

}  // namespace engine
