#pragma once
// Scene `store`: the hub of the chosen mode, before and after every game. It shows the mode's last
// score and record, the unlocked achievements, the gift-box counter, the quob total and the shop
// panel, and leads to a new game, the main menu, the achievements, the ranking, the record screen
// and the gift box.

#include <memory>
#include <string>

#include "engine/anim/tween.h"
#include "engine/display/group.h"
#include "engine/display/text.h"
#include "game/screen.h"

namespace quobs {

class Magias;
class QuobsTotales;

/// The hub, built anew from the cached rows on every entry.
class Store : public Screen {
 public:
  /// A hub over services.
  explicit Store(const ScreenServices& services);
  ~Store() override;

  /// Builds the top bar, the two buttons, the shop panel, the score circle, the play control and
  /// the games-missing message, all out of their places.
  void create() override;
  /// Removes the other scenes, starts the music and runs the entry animation.
  void enter() override;

 private:
  // A round button at x with its caption under it, in a group of its own (aside) at x.
  std::shared_ptr<engine::Group> makeRoundButton(GwsRow icon, const std::string& caption, double captionSize,
                                                 const char* id, double x, std::shared_ptr<engine::Group>& aside);
  void buildTopBar();
  void buildScoreCircle();
  void buildPlay();
  // The entry: the score circle drops, then everything else comes into place.
  engine::Motion entry();
  void touchGiftBox();
  void showMissing();
  void leave(const char* scene);

  int modo_ = 0;
  std::int64_t cajas_ = 0;

  std::shared_ptr<engine::Group> topBar_;
  std::shared_ptr<engine::Group> exit_;
  std::unique_ptr<QuobsTotales> counter_;
  // Each button and the circle sit in a group of their own that only the shop panel moves aside,
  // so the entry and leave motions of the objects inside never meet the panel's.
  std::shared_ptr<engine::Group> logrosAside_, rankingAside_, bolaAside_;
  std::shared_ptr<engine::Group> logros_, ranking_, bola_;
  std::shared_ptr<engine::Group> upper_, lower_;
  std::shared_ptr<engine::Image> boxPicture_;
  std::shared_ptr<engine::Text> boxCount_;
  std::unique_ptr<Magias> magias_;
  std::shared_ptr<engine::Group> play_;
  std::shared_ptr<engine::Text> missing_;
  // The entry has raised the play control: the exit control takes touches from then on.
  bool playRisen_ = false;
  engine::TweenId pulse_ = 0;
};

}  // namespace quobs
