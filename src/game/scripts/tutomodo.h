#pragma once
// Scene `tutomodo`: the panel that explains a mode before the player's first game in it. The
// mode's tutorial counts as seen from entry; Continue starts a game of that mode directly.

#include <memory>
#include <vector>

#include "engine/display/group.h"
#include "game/screen.h"
#include "game/scripts/tuto_panel.h"

namespace quobs {

/// The mode tutorial of the `modo` the main menu chose.
class Tutomodo : public Screen {
 public:
  /// The mode tutorial over services.
  explicit Tutomodo(const ScreenServices& services) : Screen(services) {}

  /// Removes the other scenes and takes the mode from the scene context.
  void load() override;
  /// Builds the mode's panel above the screen.
  void create() override;
  /// Stores the mode's tutorial as seen and drops the panel in.
  void enter() override;

 private:
  std::vector<PanelLine> lines() const;
  void play();

  int modo_ = 0;
  std::shared_ptr<engine::Group> panel_;
  // The panel has dropped in: it takes touches from then on.
  bool panelLanded_ = false;
};

}  // namespace quobs
