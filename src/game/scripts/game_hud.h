#pragma once
// The top bar of the game screen: the budget left, the gift-box bonus, the score with its pop
// and the pause button.

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/motion.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/shapes.h"
#include "engine/display/text.h"
#include "game/press_button.h"

namespace engine {
class App;
}

namespace quobs {

/// The top bar, centred 35 below the top edge. Budget, bonus and pause button start shrunk,
/// the bar squeezed to no width; enter() grows them. Its own animations (score pop, bonus
/// shrink) belong to its group; the ones it hands out are the screen's to run.
class GameHud {
 public:
  /// Where the bar rests, content units below the top edge.
  static constexpr double kBarY = 35;

  /// Builds the bar in parent with the budget shown; a bonus label only when bonus > 0.
  /// onPause is the pause button's action, sound its button sound; it takes touches while
  /// pauseInReach answers true.
  GameHud(engine::App& app, engine::Group& parent, const std::string& font, int budget, int bonus,
          std::function<void()> onPause, std::function<void()> sound, std::function<bool()> pauseInReach);

  /// The entry: the bar grows after 500 ms, budget, bonus and pause button after 700 ms
  /// (700 ms each, elastic). Each grows on its own, so the bonus may shrink away meanwhile.
  void enter();
  /// Shows the score and pops it from 0.7 of its size (1000 ms, elastic), cancelling a pop
  /// still running.
  void showScore(int puntos);
  /// Shows the budget left.
  void showBudget(int left);
  /// Shows "+" and the bonus left; at 0 the label shrinks away in 200 ms and is hidden.
  void showBonus(int left);
  /// The bar slides up out of view / back into place, 200 ms each.
  engine::Motion slideOut() const;
  engine::Motion slideIn() const;

  /// The pause button's image (what a touch on the button hits).
  engine::DisplayObject& pauseImage() { return *pauseImage_; }
  /// The bar's group.
  engine::Group& group() { return *group_; }

 private:
  engine::App& app_;
  std::shared_ptr<engine::Group> group_;
  std::shared_ptr<engine::RoundedRect> bar_;
  std::shared_ptr<engine::Text> budget_;
  std::shared_ptr<engine::Text> bonus_;
  std::shared_ptr<engine::Text> score_;
  std::shared_ptr<engine::Image> pauseImage_;
  std::shared_ptr<PressButton> pause_;
};

}  // namespace quobs
