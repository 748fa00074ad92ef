#pragma once
// The alerts of the native layer drawn by the game itself: a modal panel centred on the content,
// in the current language's fonts, its buttons press buttons. Nothing under it takes touches or
// keys; Enter takes the last button (or the focused one), Escape and Backspace the first, each
// on its release.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/core/lifetime.h"
#include "engine/input/keys.h"

namespace engine {
class App;
class Group;
struct Alert;
}  // namespace engine

namespace quobs {

class Lenguage;

/// The overlay for the app's alerts, drawn into app.overlay(). One per run; app and lenguage
/// must outlive it.
class AlertOverlay {
 public:
  /// Draws alerts in lenguage's fonts; buttonSound plays when a button is pressed.
  AlertOverlay(engine::App& app, const Lenguage& lenguage, std::function<void()> buttonSound);
  ~AlertOverlay();
  AlertOverlay(const AlertOverlay&) = delete;
  AlertOverlay& operator=(const AlertOverlay&) = delete;

  /// Shows, replaces or removes the overlay to match the pending alert; run every frame.
  void update();

 private:
  void build(const engine::Alert& alert);
  void remove();
  void answer(int button);
  bool onKey(const engine::KeyEvent& event);

  engine::App& app_;
  const Lenguage& lenguage_;
  std::function<void()> buttonSound_;
  std::shared_ptr<engine::Group> group_;
  std::shared_ptr<engine::Group> panel_;
  std::uint64_t shown_ = 0;
  int buttons_ = 0;
  // Keys that went down while the alert showed; their releases answer it.
  std::set<std::string> pressed_;
  std::unique_ptr<engine::Owner> modal_;
};

}  // namespace quobs
