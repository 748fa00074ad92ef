#pragma once
// What SDL's events mean to the game, for every backend that has an SDL window (the desktop's and
// the browser's canvas): the left mouse button as the game's touch (SDL drives the mouse by the
// first finger of a touch screen, so a finger plays the same way), keys, typed text and the input
// method, and the window's changes.

#include <SDL.h>

#include <functional>

#include "engine/input/input_sink.h"

namespace engine {

class SdlEvents {
 public:
  /// What a window does about events that concern only its own kind.
  struct Hooks {
    /// F11 pressed.
    std::function<void()> toggleFullScreen;
    /// Moved or resized by the player.
    std::function<void()> placeChanged;
  };

  SdlEvents(SDL_Window* window, SDL_Renderer* renderer, Hooks hooks)
      : window_(window), renderer_(renderer), hooks_(std::move(hooks)) {}

  /// Delivers pending events to input; false once the window asked to close. Text input (and the
  /// input method) is on only while a field has the focus.
  bool pump(InputSink& input);

  /// The game's one touch at a window point: the left mouse button here, or the finger a backend
  /// follows itself. A touch still down when the window loses the focus is cancelled.
  void touch(InputSink& input, TouchPhase phase, int windowX, int windowY);

 private:
  void handle(InputSink& input, const SDL_Event& ev, bool& open);
  void placeInputMethod(const EditedField& field);
  void key(InputSink& input, const SDL_KeyboardEvent& k);
  void windowEvent(InputSink& input, const SDL_WindowEvent& w);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  Hooks hooks_;
  bool minimised_ = false;
  bool touching_ = false;
  // Where the touch last was, in output pixels.
  double lastX_ = 0, lastY_ = 0;
};

}  // namespace engine
