#pragma once
// Scene `ranking`: the online top 10 of both modes on two panels of a swipe strip (moves first),
// each with the player's own place on a bar under it. Before listing it makes good a record
// submission the service has not confirmed. Answers that come after the player left are dropped.

#include <array>
#include <memory>

#include "engine/display/group.h"
#include "engine/display/shapes.h"
#include "engine/display/sprite.h"
#include "engine/ui/swipe_strip.h"
#include "game/net/ranking_client.h"
#include "game/scripts/share_screen.h"

namespace quobs {

/// The ranking screen.
class Ranking : public ShareScreen {
 public:
  /// The screen over services.
  explicit Ranking(const ScreenServices& services) : ShareScreen(services) {}

  /// Reads the mode shown first: `modo` of the scene context, else the moves mode.
  void load() override;
  /// Builds the strip with both panels, the dots and the back button.
  void create() override;
  /// Removes every other scene, starts the spinners, re-submits or fetches, and brings it all in.
  void enter() override;

 private:
  // One mode's panel: page 0 moves ("VUD-OVIR", modo 1), page 1 time ("VEZ-OZU", modo 0).
  struct Panel {
    int modo = 1;
    bool drawn = false;
    std::shared_ptr<engine::Sprite> spinner;
    std::shared_ptr<engine::Group> rows;
    std::shared_ptr<engine::Group> own;
  };

  void buildPanel(engine::Group& page, Panel& panel);
  void fetch(Panel& panel);
  void draw(Panel& panel, const TopTenAnswer& answer);
  void showDots(int page);
  void leave();
  Panel& panelOf(int modo) { return modo == 1 ? panels_[0] : panels_[1]; }

  int firstPage_ = 0;
  std::array<Panel, 2> panels_;
  std::shared_ptr<engine::SwipeStrip> strip_;
  std::shared_ptr<engine::Group> dots_;
  std::array<std::shared_ptr<engine::Circle>, 2> dotList_;
  std::shared_ptr<engine::Group> back_;
};

}  // namespace quobs
