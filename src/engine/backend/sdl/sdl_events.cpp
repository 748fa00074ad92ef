#include "engine/backend/sdl/sdl_events.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/log.h"
#include "engine/input/keys.h"
#include "engine/input/window_events.h"

namespace engine {

bool SdlEvents::pump(InputSink& input) {
  SDL_Event ev;
  bool open = true;
  while (SDL_PollEvent(&ev)) handle(input, ev, open);
  // Text input (and the desktop's input method) is on only while a field has the focus: the
  // phone's keyboard shows with the focus and hides without it.
  const std::optional<EditedField> field = input.editedField();
  if (field.has_value() != static_cast<bool>(SDL_IsTextInputActive())) {
    if (field) {
      placeInputMethod(*field);
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }
  return open;
}

void SdlEvents::handle(InputSink& input, const SDL_Event& ev, bool& open) {
  switch (ev.type) {
    case SDL_QUIT: open = false; break;
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button == SDL_BUTTON_LEFT) touch(input, TouchPhase::Began, ev.button.x, ev.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (touching_) touch(input, TouchPhase::Moved, ev.motion.x, ev.motion.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT && touching_) touch(input, TouchPhase::Ended, ev.button.x, ev.button.y);
      break;
    // Pixels the window lost (a reset GPU) are drawn and shown again whole, since a frame that
    // did not change is otherwise never presented.
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: input.invalidateFrame(); break;
    case SDL_WINDOWEVENT: windowEvent(input, ev.window); break;
    case SDL_TEXTINPUT:
      if (!input.type(ev.text.text)) logLine("typed text dropped: no field, or not UTF-8");
      break;
    // The input method's composition so far; SDL sends the long form only when asked to.
    case SDL_TEXTEDITING: input.compose(ev.edit.text); break;
    case SDL_TEXTEDITING_EXT:
      if (ev.editExt.text) {
        input.compose(ev.editExt.text);
        SDL_free(ev.editExt.text);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: key(input, ev.key); break;
    default: break;
  }
}

void SdlEvents::touch(InputSink& input, TouchPhase phase, int px, int py) {
  // Mouse coordinates are in window points; the renderer may have more pixels (high DPI).
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const double fx = ww > 0 ? static_cast<double>(ow) / ww : 1, fy = wh > 0 ? static_cast<double>(oh) / wh : 1;
  lastX_ = px * fx;
  lastY_ = py * fy;
  touching_ = phase == TouchPhase::Began || phase == TouchPhase::Moved;
  input.touch(phase, lastX_, lastY_);
}

// The input method's candidate list opens under the field rather than in a corner of the window.
void SdlEvents::placeInputMethod(const EditedField& field) {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const double fx = ow > 0 ? static_cast<double>(ww) / ow : 1, fy = oh > 0 ? static_cast<double>(wh) / oh : 1;
  const int x0 = static_cast<int>(field.xMin * fx), y0 = static_cast<int>(field.yMin * fy);
  SDL_Rect r{x0, y0, static_cast<int>(field.xMax * fx) - x0, static_cast<int>(field.yMax * fy) - y0};
  SDL_SetTextInputRect(&r);
}

void SdlEvents::key(InputSink& input, const SDL_KeyboardEvent& k) {
  const std::optional<EditedField> field = input.editedField();
  // While the input method composes, Backspace and Enter edit or commit its text, not the field's.
  if (field && field->composing &&
      (k.keysym.sym == SDLK_BACKSPACE || k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER))
    return;
  // A held Backspace deletes on; every other key acts once per press.
  if (k.repeat && !(k.keysym.sym == SDLK_BACKSPACE && field)) return;
  if (k.keysym.sym == SDLK_F11) {
    if (k.type == SDL_KEYDOWN && hooks_.toggleFullScreen) hooks_.toggleFullScreen();
    return;
  }
  std::string name = k.keysym.scancode == SDL_SCANCODE_AC_BACK ? "ac back" : SDL_GetKeyName(k.keysym.sym);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  input.key(KeyEvent{name, k.type == SDL_KEYDOWN, (k.keysym.mod & KMOD_SHIFT) != 0});
}

void SdlEvents::windowEvent(InputSink& input, const SDL_WindowEvent& w) {
  // Uncovered, resized or shown again: the window's pixels are drawn and presented whole.
  if (w.event == SDL_WINDOWEVENT_EXPOSED || w.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
      w.event == SDL_WINDOWEVENT_SHOWN || w.event == SDL_WINDOWEVENT_RESTORED)
    input.invalidateFrame();
  switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // A touch that leaves with the window gone from under it is cancelled, as on a phone.
      if (touching_) {
        touching_ = false;
        input.touch(TouchPhase::Cancelled, lastX_, lastY_);
      }
      input.windowChanged(WindowChange::focusLost);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: input.windowChanged(WindowChange::focusGained); break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimised_ = true;
      input.windowChanged(WindowChange::minimised);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (minimised_) {
        minimised_ = false;
        input.windowChanged(WindowChange::restored);
      }
      break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (hooks_.placeChanged) hooks_.placeChanged();
      break;
    default: break;
  }
}

}  // namespace engine
