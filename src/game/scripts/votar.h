#pragma once
// Scene `votar`: the rate-and-share page that follows a feedback answer (`color` of the scene
// context): rate and share (green), mail and FAQ (orange), mail (red). It stores nothing.

#include <memory>

#include "engine/display/group.h"
#include "game/scripts/menu_screen.h"
#include "game/scripts/votar_pages.h"

namespace quobs {

/// The rate-and-share screen.
class Votar : public MenuScreen {
 public:
  /// The screen over services, which outlive it.
  explicit Votar(const ScreenServices& services) : MenuScreen(services) {}

  /// Takes the feedback answer from the scene context.
  void load() override;
  /// Builds the page of the answer and the exit pill, out of view above the screen.
  void create() override;
  /// Removes every other scene; the page and the exit pill drop in, taking touches at once.
  void enter() override;

 private:
  void leave();

  int color_ = 3;
  std::shared_ptr<engine::Group> page_;
  std::shared_ptr<engine::Group> exit_;
};

}  // namespace quobs
