#pragma once
// The app as its backend's input sink.

#include "engine/input/input_sink.h"

namespace engine {

class App;

/// Delivers a backend's input to app: touches through the letterbox to the touch dispatcher, keys
/// and typed text to the keyboard focus and the key listeners, window changes to their listeners.
class AppInput : public InputSink {
 public:
  explicit AppInput(App& app) : app_(app) {}

  void touch(TouchPhase phase, double pixelX, double pixelY) override;
  void key(const KeyEvent& event) override;
  bool type(const std::string& utf8) override;
  void compose(const std::string& utf8) override;
  void windowChanged(WindowChange change) override;
  void invalidateFrame() override;
  void filesArrived() override;
  std::optional<EditedField> editedField() const override;

 private:
  App& app_;
};

}  // namespace engine
