#include "game/scripts/tutomodo.h"

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"

namespace quobs {

void Tutomodo::load() {
  app().scenes().removeAll();
  // An unset mode, or one other than 1, counts as 0.
  modo_ = context().modo.value_or(0) == 1 ? 1 : 0;
}

std::vector<PanelLine> Tutomodo::lines() const {
  auto line = [this](const char* key) { return text("tutorial", key); };
  if (modo_ == 1) return {{line("tuto_move1"), 20}, {line("tuto_move2"), 18, true}};
  return {{line("tuto_time1"), 20}, {line("tuto_time2"), 18, true}, {line("tuto_time3"), 10}};
}

void Tutomodo::create() {
  image(view(), GwsRow::bg, width() / 2, height() / 2);
  panel_ = makeTutoPanel(view(), width() / 2, lines(), text("tutorial", "seguimos"), fontBold());
  panel_->id = "tutomodo panel";
  // The panel takes no touches until it has landed.
  pressButton(*panel_, [this] { play(); }, {.inReach = [this] { return panelLanded_; }});
}

void Tutomodo::enter() {
  // Seen from now on, before anything is pressed: leaving the program here still counts.
  const bool stored = modo_ == 1 ? database().setTutoMove() : database().setTutoTime();
  if (!stored) engine::logLine("tutomodo: the mode tutorial was not stored as seen");
  animate(panelDropIn(panel_, height()), {.onComplete = [this] { panelLanded_ = true; }, .replace = true});
}

void Tutomodo::play() {
  // The game reads the mode the main menu left in the context.
  context().modo = modo_;
  leaveTo(scene::kGame, panelDropOut(panel_, height()));
}

}  // namespace quobs
