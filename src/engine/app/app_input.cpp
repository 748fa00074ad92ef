#include "engine/app/app_input.h"

#include "engine/app/app.h"
#include "engine/display/assets.h"
#include "engine/display/text_field.h"
#include "engine/input/keyboard_focus.h"
#include "engine/ui/focus_navigator.h"

namespace engine {

void AppInput::touch(TouchPhase phase, double pixelX, double pixelY) {
  // A player who takes the mouse no longer needs the keyboard's ring.
  if (phase == TouchPhase::Began) app_.focus().clear();
  app_.touches().dispatch(phase, app_.toContentX(pixelX), app_.toContentY(pixelY), 0);
}

void AppInput::key(const KeyEvent& event) { app_.keyInput(event); }

bool AppInput::type(const std::string& utf8) { return app_.keyboard().type(utf8); }

void AppInput::compose(const std::string& utf8) { app_.keyboard().compose(utf8); }

void AppInput::windowChanged(WindowChange change) { app_.windowChanged(change); }

void AppInput::invalidateFrame() { app_.invalidateFrame(); }

void AppInput::filesArrived() { app_.assets().forgetMissing(); }

std::optional<EditedField> AppInput::editedField() const {
  const TextField* field = app_.keyboard().focused();
  if (!field) return std::nullopt;
  const Bounds b = field->contentBounds();
  return EditedField{app_.toPixelX(b.xMin), app_.toPixelY(b.yMin), app_.toPixelX(b.xMax), app_.toPixelY(b.yMax),
                     app_.keyboard().composing()};
}

}  // namespace engine
