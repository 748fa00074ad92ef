#pragma once
// Scene `premio_caja`: the gift box. The prize is drawn and paid while the scene is built, before
// anything shows; three eggs pop in every 3000 ms until one is touched, then the prize card grows
// in while hat pieces rain behind it. Touching the card returns to the hub `store`.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/group.h"
#include "engine/display/image_sheet.h"
#include "engine/display/shapes.h"
#include "engine/display/sprite.h"
#include "engine/anim/timer.h"
#include "engine/anim/tween.h"
#include "game/rules/premio_caja.h"
#include "game/screen.h"

namespace quobs {

/// The gift box.
class PremioCaja : public Screen {
 public:
  /// The screen over services.
  explicit PremioCaja(const ScreenServices& services);

  /// Draws the prize from the box tier, pays it with the first-visit flag, builds veil and eggs.
  void create() override;
  /// Removes every other scene, plays the box music, fades the veil in and starts the eggs.
  void enter() override;

 private:
  void drawAndPay();
  void popEggs();
  void reveal();
  void buildCard();
  void addRainPiece();
  void cleanRain();

  int modo_ = 0;
  std::string prizeText_;
  PrizeKind kind_ = PrizeKind::nothing;
  bool revealed_ = false;
  std::shared_ptr<engine::Rect> veil_;
  std::vector<std::shared_ptr<engine::Sprite>> eggs_;
  std::shared_ptr<engine::Group> rain_;
  std::shared_ptr<engine::Group> card_;
  std::shared_ptr<engine::ImageSheet> pieces_;
  // The rain's pieces, oldest first.
  std::deque<std::weak_ptr<engine::Group>> falling_;
  engine::TimerId eggTimer_ = 0;
  engine::TweenId eggMotion_ = 0;
};

}  // namespace quobs
