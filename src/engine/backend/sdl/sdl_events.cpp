#include "engine/backend/sdl/sdl_events.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/display/text_field.h"
#include "engine/input/keyboard_focus.h"
#include "engine/input/keys.h"
#include "engine/input/window_events.h"
#include "engine/ui/focus_navigator.h"

namespace engine {

bool SdlEvents::pump(App& app) {
  SDL_Event ev;
  bool open = true;
  while (SDL_PollEvent(&ev)) handle(app, ev, open);
  // Text input (and the desktop's input method) is on only while a field has the focus: the
  // phone's keyboard shows with the focus and hides without it.
  const bool want = app.keyboard().wantsTextInput();
  if (want != SDL_IsTextInputActive()) {
    if (want) {
      placeInputMethod(app);
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }
  return open;
}

void SdlEvents::handle(App& app, const SDL_Event& ev, bool& open) {
  switch (ev.type) {
    case SDL_QUIT: open = false; break;
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button == SDL_BUTTON_LEFT) touch(app, TouchPhase::Began, ev.button.x, ev.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (touching_) touch(app, TouchPhase::Moved, ev.motion.x, ev.motion.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT && touching_) touch(app, TouchPhase::Ended, ev.button.x, ev.button.y);
      break;
    // Pixels the window lost (a reset GPU) are drawn and shown again whole, since a frame that
    // did not change is otherwise never presented.
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: app.invalidateFrame(); break;
    case SDL_WINDOWEVENT: windowEvent(app, ev.window); break;
    case SDL_TEXTINPUT:
      if (!app.keyboard().type(ev.text.text)) logLine("typed text dropped: no field, or not UTF-8");
      break;
    // The input method's composition so far; SDL sends the long form only when asked to.
    case SDL_TEXTEDITING: app.keyboard().compose(ev.edit.text); break;
    case SDL_TEXTEDITING_EXT:
      if (ev.editExt.text) {
        app.keyboard().compose(ev.editExt.text);
        SDL_free(ev.editExt.text);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: key(app, ev.key); break;
    default: break;
  }
}

void SdlEvents::touch(App& app, TouchPhase phase, int px, int py) {
  // Mouse coordinates are in window points; the renderer may have more pixels (high DPI).
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const double fx = ww > 0 ? static_cast<double>(ow) / ww : 1, fy = wh > 0 ? static_cast<double>(oh) / wh : 1;
  lastX_ = app.toContentX(px * fx);
  lastY_ = app.toContentY(py * fy);
  touching_ = phase == TouchPhase::Began || phase == TouchPhase::Moved;
  // A player who takes the mouse no longer needs the keyboard's ring.
  if (phase == TouchPhase::Began) app.focus().clear();
  app.touches().dispatch(phase, lastX_, lastY_, 0);
}

// The input method's candidate list opens under the field rather than in a corner of the window.
void SdlEvents::placeInputMethod(App& app) {
  const TextField* field = app.keyboard().focused();
  if (!field) return;
  const Bounds b = field->contentBounds();
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const double fx = ow > 0 ? static_cast<double>(ww) / ow : 1, fy = oh > 0 ? static_cast<double>(wh) / oh : 1;
  const int x0 = static_cast<int>(app.toPixelX(b.xMin) * fx), y0 = static_cast<int>(app.toPixelY(b.yMin) * fy);
  SDL_Rect r{x0, y0, static_cast<int>(app.toPixelX(b.xMax) * fx) - x0, static_cast<int>(app.toPixelY(b.yMax) * fy) - y0};
  SDL_SetTextInputRect(&r);
}

void SdlEvents::key(App& app, const SDL_KeyboardEvent& k) {
  // While the input method composes, Backspace and Enter edit or commit its text, not the field's.
  if (app.keyboard().composing() &&
      (k.keysym.sym == SDLK_BACKSPACE || k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER))
    return;
  // A held Backspace deletes on; every other key acts once per press.
  if (k.repeat && !(k.keysym.sym == SDLK_BACKSPACE && app.keyboard().focused())) return;
  if (k.keysym.sym == SDLK_F11) {
    if (k.type == SDL_KEYDOWN && hooks_.toggleFullScreen) hooks_.toggleFullScreen();
    return;
  }
  std::string name = k.keysym.scancode == SDL_SCANCODE_AC_BACK ? "ac back" : SDL_GetKeyName(k.keysym.sym);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  app.keyInput(KeyEvent{name, k.type == SDL_KEYDOWN, (k.keysym.mod & KMOD_SHIFT) != 0});
}

void SdlEvents::windowEvent(App& app, const SDL_WindowEvent& w) {
  // Uncovered, resized or shown again: the window's pixels are drawn and presented whole.
  if (w.event == SDL_WINDOWEVENT_EXPOSED || w.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
      w.event == SDL_WINDOWEVENT_SHOWN || w.event == SDL_WINDOWEVENT_RESTORED)
    app.invalidateFrame();
  switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // A touch that leaves with the window gone from under it is cancelled, as on a phone.
      if (touching_) {
        touching_ = false;
        app.touches().dispatch(TouchPhase::Cancelled, lastX_, lastY_, 0);
      }
      app.windowChanged(WindowChange::focusLost);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: app.windowChanged(WindowChange::focusGained); break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimised_ = true;
      app.windowChanged(WindowChange::minimised);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (minimised_) {
        minimised_ = false;
        app.windowChanged(WindowChange::restored);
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
