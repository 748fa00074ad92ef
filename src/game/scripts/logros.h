#pragma once
// Scene `logros`: the 45 achievements as cards on nine pages of five that the player swipes
// through; a tap on a card opens its detail `logro_individual`, whose back button returns to the
// same page. The list's own back button returns to the scene that opened it. By keys, the ring
// reaches the cards of the page in view and left and right turn the page.

#include <memory>
#include <vector>

#include "engine/display/shapes.h"
#include "engine/display/text.h"
#include "game/scripts/logros_gesture.h"
#include "game/scripts/share_screen.h"

namespace quobs {

struct Archivement;

/// The achievement list.
class Logros : public ShareScreen {
 public:
  /// The screen over services.
  explicit Logros(const ScreenServices& services) : ShareScreen(services) {}

  /// The page to show: kept only when coming back from the detail.
  void load() override;
  /// Remembers the opener (unless it is the detail) and builds the cards, dots and back button.
  void create() override;
  /// Removes every other scene; the cards fall in, the dots drop in, the back button slides in.
  void enter() override;

 private:
  std::shared_ptr<engine::Group> makeCard(const Archivement& logro, bool unlocked);
  void onCardTouch(int id, engine::DisplayObject& card, const engine::TouchEvent& event);
  void onRelease(LogrosTouch touch, double d, int id, bool insideCard);
  bool onListKey(const engine::KeyEvent& event);
  void turnTo(int page);
  void showPage();
  void leave();
  double stripX(int page) const;

  int page_ = 1;
  bool sliding_ = false;
  std::shared_ptr<engine::Group> strip_;
  // By id - 1; null for an id the language file lacks.
  std::vector<std::shared_ptr<engine::Group>> cards_;
  std::shared_ptr<engine::Group> dots_;
  std::vector<std::shared_ptr<engine::Circle>> dotList_;
  std::shared_ptr<engine::Text> pageText_;
  std::shared_ptr<engine::Group> back_;
};

}  // namespace quobs
