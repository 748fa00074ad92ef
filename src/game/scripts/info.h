#pragma once
// Scene `info`: the credits on four cards paged by a horizontal swipe, while the badges of the
// unlocked achievements (1 to 40) tumble inside the screen's walls under a gravity that follows the
// device's tilt. The first visit stores `entra_info`.

#include <memory>
#include <vector>

#include "engine/display/group.h"
#include "engine/display/shapes.h"
#include "engine/ui/swipe_strip.h"
#include "game/scripts/menu_screen.h"

namespace quobs {

/// The info screen. Each visit starts on card 1.
class Info : public MenuScreen {
 public:
  /// The screen over services, which outlive it.
  explicit Info(const ScreenServices& services) : MenuScreen(services) {}

  /// Stores the first visit; builds the cards, the dots, the badges and the walls.
  void create() override;
  /// Removes every other scene; gravity follows the tilt; the cards, dots and exit pill drop in.
  void enter() override;
  /// Gravity goes back to (0, 9.8).
  void exit() override;

 private:
  void buildCards();
  void cita(engine::Group& page);
  void buildDots();
  void buildBadges();
  void buildWalls();
  void showDot(int page);
  void leave();

  std::shared_ptr<engine::SwipeStrip> strip_;
  std::shared_ptr<engine::Group> dots_;
  std::vector<std::shared_ptr<engine::Circle>> dotList_;
  std::shared_ptr<engine::Group> exit_;
  int shownPage_ = -1;
};

}  // namespace quobs
