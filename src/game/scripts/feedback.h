#pragma once
// Scene `feedback`: three coloured answers (green, orange, red); the one chosen goes to the
// rate-and-share screen `votar` as `color`, which shows the page that belongs to it.

#include <memory>
#include <string>
#include <vector>

#include "engine/display/group.h"
#include "game/press_button.h"
#include "game/scripts/menu_screen.h"

namespace quobs {

/// The feedback question. Each visit starts with nothing chosen.
class Feedback : public MenuScreen {
 public:
  /// The screen over services, which outlive it.
  explicit Feedback(const ScreenServices& services) : MenuScreen(services) {}

  /// Builds the exit pill and the three choices, out of view above the screen.
  void create() override;
  /// Removes every other scene; everything takes touches at once and drops in.
  void enter() override;

 private:
  // The choices and the exit control go away, then the scene changes.
  void leave(const std::string& scene);

  std::shared_ptr<engine::Group> exit_;
  std::vector<std::shared_ptr<engine::Group>> choices_;
};

}  // namespace quobs
